#pragma once

// An action list for DoAction and button conditions, without its end flag.

#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvane::swf {

enum SwfActionCode : std::uint8_t {
    ACTION_PLAY = 0x06,
    ACTION_STOP = 0x07,
    ACTION_ADD = 0x0A,
    ACTION_SUBTRACT = 0x0B,
    ACTION_MULTIPLY = 0x0C,
    ACTION_DIVIDE = 0x0D,
    ACTION_LESS = 0x0F,
    ACTION_POP = 0x17,
    ACTION_TO_INTEGER = 0x18,
    ACTION_GET_VARIABLE = 0x1C,
    ACTION_SET_VARIABLE = 0x1D,
    ACTION_GET_PROPERTY = 0x22,
    ACTION_GOTO_FRAME = 0x81,
    ACTION_PUSH = 0x96,
    ACTION_IF = 0x9D,
    ACTION_GOTO_FRAME2 = 0x9F,
};

class SwfActions {
public:
    // One string value.
    SwfActions& push(std::string_view text);
    SwfActions& getVariable() { return simple(ACTION_GET_VARIABLE); }
    SwfActions& setVariable() { return simple(ACTION_SET_VARIABLE); }
    SwfActions& getProperty() { return simple(ACTION_GET_PROPERTY); }
    SwfActions& add() { return simple(ACTION_ADD); }
    SwfActions& subtract() { return simple(ACTION_SUBTRACT); }
    SwfActions& multiply() { return simple(ACTION_MULTIPLY); }
    SwfActions& divide() { return simple(ACTION_DIVIDE); }
    SwfActions& toInteger() { return simple(ACTION_TO_INTEGER); }
    SwfActions& less() { return simple(ACTION_LESS); }
    SwfActions& pop() { return simple(ACTION_POP); }
    SwfActions& play() { return simple(ACTION_PLAY); }
    SwfActions& stop() { return simple(ACTION_STOP); }
    // Branch offset in bytes from the end of this action.
    SwfActions& ifJump(std::int16_t offset);
    SwfActions& gotoFrame(std::uint16_t frame);
    SwfActions& gotoFrame2(bool play);

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    SwfActions& simple(std::uint8_t code);
    void header(std::uint8_t code, std::uint16_t length);
    void u16(std::uint16_t v);

    std::vector<std::uint8_t> bytes_;
};

}  // namespace mirvane::swf
