#include "export/swf/swfactions.h"

namespace mirvane::swf {

SwfActions& SwfActions::simple(std::uint8_t code)
{
    bytes_.push_back(code);
    return *this;
}

void SwfActions::header(std::uint8_t code, std::uint16_t length)
{
    bytes_.push_back(code);
    u16(length);
}

void SwfActions::u16(std::uint16_t v)
{
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

SwfActions& SwfActions::push(std::string_view text)
{
    header(ACTION_PUSH, static_cast<std::uint16_t>(text.size() + 2));
    bytes_.push_back(0);  // type: string
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
}

SwfActions& SwfActions::ifJump(std::int16_t offset)
{
    header(ACTION_IF, 2);
    u16(static_cast<std::uint16_t>(offset));
    return *this;
}

SwfActions& SwfActions::gotoFrame(std::uint16_t frame)
{
    header(ACTION_GOTO_FRAME, 2);
    u16(frame);
    return *this;
}

SwfActions& SwfActions::gotoFrame2(bool play)
{
    header(ACTION_GOTO_FRAME2, 1);
    bytes_.push_back(play ? 1 : 0);  // no scene bias
    return *this;
}

}  // namespace mirvane::swf
