#pragma once

// One DefineButton2: its records (what shows in which state) and one
// condition with its action list.

#include "export/swf/bitwriter.h"
#include "export/swf/swfactions.h"
#include "export/swf/swfrecords.h"
#include "export/swf/swftags.h"

#include <cstdint>

namespace mirvane::swf {

class SwfMovie;

constexpr std::uint8_t BUTTON_STATE_UP = 0x01;
constexpr std::uint8_t BUTTON_STATE_OVER = 0x02;
constexpr std::uint8_t BUTTON_STATE_DOWN = 0x04;
constexpr std::uint8_t BUTTON_STATE_HIT_TEST = 0x08;

// The two condition bytes, first byte high: a click released over the button.
constexpr std::uint16_t BUTTON_COND_OVER_DOWN_TO_OVER_UP = 0x0800;

class SwfButton {
public:
    // Takes the movie's next character id.
    SwfButton(SwfMovie& movie, bool trackAsMenu);

    // Each record has a colour transform without terms.
    void addRecord(std::uint8_t states, std::uint16_t characterId, std::uint16_t layer, const SwfMatrix& matrix);
    void setCondAction(std::uint16_t conditions, const SwfActions& actions);

    std::uint16_t characterId() const { return id_; }
    // The DefineButton2 tag.
    SwfTag tag();

private:
    std::uint16_t id_;
    bool trackAsMenu_;
    BitWriter records_;
    bool hasCondition_ = false;
    std::uint16_t conditions_ = 0;
    SwfActions actions_;
};

}  // namespace mirvane::swf
