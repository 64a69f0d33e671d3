#pragma once

// The codes handleKey takes and the numbers of the commands a board window
// answers. The board widget turns Qt key events into these key codes; menus,
// toolbar and accelerators carry the command numbers.

namespace mirvane {

// --- Key codes. Letters are their capital's code.
constexpr int KEY_ESCAPE = 0x1B;
constexpr int KEY_LEFT = 0x25;
constexpr int KEY_UP = 0x26;
constexpr int KEY_RIGHT = 0x27;
constexpr int KEY_DOWN = 0x28;
constexpr int KEY_DIGIT_1 = 0x31;  // the digit row, 0x31 .. 0x39 for 1 .. 9
constexpr int KEY_DIGIT_9 = 0x39;
constexpr int KEY_B = 0x42;
constexpr int KEY_F = 0x46;
constexpr int KEY_K = 0x4B;
constexpr int KEY_P = 0x50;
constexpr int KEY_R = 0x52;
constexpr int KEY_S = 0x53;
constexpr int KEY_Z = 0x5A;
constexpr int KEY_NUMPAD_0 = 0x60;  // keypad digits 0x60 .. 0x69 select no colour
constexpr int KEY_NUMPAD_9 = 0x69;
constexpr int KEY_NUMPAD_SEPARATOR = 0x6C;  // the keypad's own comma and full stop, which
constexpr int KEY_NUMPAD_DECIMAL = 0x6E;    // are neither To Beginning nor To End
constexpr int KEY_F1 = 0x70;  // F1 .. F10 are 0x70 .. 0x79
constexpr int KEY_F7 = 0x76;
constexpr int KEY_F9 = 0x78;
constexpr int KEY_F10 = 0x79;
constexpr int KEY_COMMA = 0xBC;
constexpr int KEY_FULL_STOP = 0xBE;
// What comma and full stop match once masked: the menu shows them as < and >.
constexpr int KEY_TO_BEGINNING = 0x3C;
constexpr int KEY_TO_END = 0x3E;
// Keys match on their low seven bits, Escape and the S of Stop on the whole code.
constexpr int KEY_MATCH_MASK = 0x7F;

// --- Command numbers.
constexpr int CMD_EXPORT_SWF = 32776;
constexpr int CMD_INSERT_BOARD = 32777;
constexpr int CMD_DELETE_BOARD = 32778;
constexpr int CMD_EXPORT_FINAL_BOARD_IMAGE = 32779;
constexpr int CMD_EXPORT_ALL_BOARD_IMAGES = 32780;
constexpr int CMD_PLAY = 32781;
constexpr int CMD_RECORD = 32782;
constexpr int CMD_STOP = 32783;
constexpr int CMD_FAST_FORWARD = 32784;
constexpr int CMD_REALLY_FAST_FORWARD = 32785;
constexpr int CMD_FAST_BACKWARD = 32786;
constexpr int CMD_REALLY_FAST_BACKWARD = 32787;
constexpr int CMD_KILL = 32788;
constexpr int CMD_TO_BEGINNING = 32789;
constexpr int CMD_TO_END = 32790;
constexpr int CMD_PEN = 32791;
constexpr int CMD_THICK_PEN = 32792;
constexpr int CMD_LINE_SEGMENT = 32793;
constexpr int CMD_CANCEL_PENDING = 32794;
constexpr int CMD_CIRCLE = 32795;
constexpr int CMD_GRID = 32796;
constexpr int CMD_ERASE_RECTANGLE = 32797;
constexpr int CMD_COLOR_BLACK = 32798;  // 32798 .. 32806: colours 1 .. 9
constexpr int CMD_COLOR_RED = 32799;
constexpr int CMD_COLOR_GREEN = 32800;
constexpr int CMD_COLOR_BLUE = 32801;
constexpr int CMD_COLOR_GREY = 32802;
constexpr int CMD_COLOR_BROWN = 32803;
constexpr int CMD_COLOR_PURPLE = 32804;
constexpr int CMD_COLOR_CYAN = 32805;
constexpr int CMD_COLOR_YELLOW = 32806;
constexpr int CMD_UNDO = 32835;
constexpr int CMD_POINTER = 32836;
constexpr int CMD_SWAP_WITH_NEXT = 32838;
constexpr int CMD_TOGGLE_ZOOM = 32839;
constexpr int CMD_TOGGLE_SUBWINDOW = 32840;
constexpr int CMD_IMPORT_IMAGE = 32841;
constexpr int CMD_EXPORT_VIDEO = 32848;
constexpr int CMD_EXPORT_WEB_PAGE = 32851;
constexpr int CMD_IMPORT_SLIDES = 32852;

}  // namespace mirvane
