#include "export/swf/swfbutton.h"

#include "export/swf/swfmovie.h"

namespace mirvane::swf {

SwfButton::SwfButton(SwfMovie& movie, bool trackAsMenu) : id_(movie.takeCharacterId()), trackAsMenu_(trackAsMenu) {}

void SwfButton::addRecord(std::uint8_t states, std::uint16_t characterId, std::uint16_t layer, const SwfMatrix& matrix)
{
    records_.writeU8(states & 0x0f);  // no blend mode, no filters
    records_.writeU16(characterId);
    records_.writeU16(layer);
    writeMatrix(records_, matrix);
    writeCxformWithAlphaNoTerms(records_);
}

void SwfButton::setCondAction(std::uint16_t conditions, const SwfActions& actions)
{
    hasCondition_ = true;
    conditions_ = conditions;
    actions_ = actions;
}

SwfTag SwfButton::tag()
{
    const std::vector<std::uint8_t>& records = records_.bytes();
    BitWriter w;
    w.writeU16(id_);
    w.writeU8(trackAsMenu_ ? 1 : 0);
    // ActionOffset counts from its own first byte: itself, the records and their end flag.
    w.writeU16(hasCondition_ ? static_cast<std::uint16_t>(2 + records.size() + 1) : 0);
    w.writeBytes(records);
    w.writeU8(0);
    if (hasCondition_) {
        w.writeU16(0);  // the last condition: no offset to a next one
        w.writeUBits(16, conditions_);
        w.writeBytes(actions_.bytes());
        w.writeU8(0);
    }
    return SwfTag{TAG_DEFINE_BUTTON2, w.bytes()};
}

}  // namespace mirvane::swf
