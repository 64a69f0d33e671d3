#include "app/commandtable.h"

#include "view/commandids.h"

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

// clang-format off
constexpr std::array COMMANDS = {
    CommandInfo{ID_FILE_NEW, "&New\tCtrl+N", "Create a new document", "New", "Ctrl+N"},
    CommandInfo{ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing document", "Open", "Ctrl+O"},
    CommandInfo{ID_FILE_CLOSE, "&Close", "Close the active document", "", ""},
    CommandInfo{ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active document", "Save", "Ctrl+S"},
    CommandInfo{ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name", "", ""},
    CommandInfo{ID_APP_EXIT, "E&xit", "Quit the application; prompts to save documents", "", ""},
    CommandInfo{ID_HELP_KEYBOARD, "&Keyboard Shortcuts", "List the keys of the board and what they do", "", ""},
    CommandInfo{ID_APP_ABOUT, "&About...", "Display program information, version number and copyright", "", ""},
    CommandInfo{ID_WINDOW_CASCADE, "&Cascade", "Arrange windows so they overlap", "", ""},
    CommandInfo{ID_WINDOW_TILE, "&Tile", "Arrange windows as non-overlapping tiles", "", ""},
    CommandInfo{ID_WINDOW_ARRANGE, "&Arrange Icons", "Arrange icons at the bottom of the window", "", ""},
    CommandInfo{ID_WINDOW_NEXT, "Ne&xt Window\tCtrl+F6", "Activate the next board window", "", "Ctrl+F6"},
    CommandInfo{ID_WINDOW_PREVIOUS, "P&revious Window\tCtrl+Shift+F6", "Activate the previous board window", "", "Ctrl+Shift+F6"},
    CommandInfo{ID_WINDOW_CLOSE_BOARD, "Cl&ose Board Window\tCtrl+F4", "Close the active board window", "", "Ctrl+F4"},
    CommandInfo{CMD_IMPORT_IMAGE, "Import &Image", "", "", ""},
    CommandInfo{CMD_IMPORT_SLIDES, "Import Sli&des...", "Make every page of a PDF, or every picture chosen, a new board after this one", "", ""},
    CommandInfo{CMD_EXPORT_SWF, "Export as &Macromedia Flash Video (.SWF)", "Write out this video sequence to a .SWF file", "", ""},
    CommandInfo{CMD_EXPORT_VIDEO, "Export as &Video...", "Write out this lecture as an MP4 or WebM video", "", ""},
    CommandInfo{CMD_EXPORT_WEB_PAGE, "Export as &Web Page...", "Write the lecture as one web page that plays in any browser", "", ""},
    CommandInfo{CMD_INSERT_BOARD, "&Insert New Board ", "Inserts a new empty board after the currently board", "", ""},
    CommandInfo{CMD_DELETE_BOARD, "&Delete Current Board", "Deletes the current board and all of its contents", "", ""},
    CommandInfo{CMD_SWAP_WITH_NEXT, "&Swap with Next Board", "Swaps the current board's ordering with the next board", "", ""},
    CommandInfo{CMD_EXPORT_FINAL_BOARD_IMAGE, "&Export Final Board Image\tXB", "Write the final image of this board to a .PNG file", "", ""},
    CommandInfo{CMD_EXPORT_ALL_BOARD_IMAGES, "Export &All Board Images\tXA", "Write the final image of all boards to .PNG files and a .PDF handout", "", ""},
    CommandInfo{CMD_UNDO, "Undo in Current Frame\tZ", "", "", ""},
    CommandInfo{CMD_KILL, "&Kill From Current Frame Onward\tK", "Deletes all content from the current frame onward on the current board", "", ""},
    CommandInfo{CMD_PLAY, "&Play\tP", "Play from this point forward", "Play", ""},
    CommandInfo{CMD_RECORD, "&Record\tR", "Start Recording", "Record", ""},
    CommandInfo{CMD_STOP, "&Stop\tS", "Stop Playing or Recording", "Stop", ""},
    CommandInfo{CMD_FAST_FORWARD, "Fast &Forward\tF", "Fast Forward", "Fast Forward", ""},
    CommandInfo{CMD_REALLY_FAST_FORWARD, "Really Fast Forward\tFF", "Fast Forward (very fast)", "Really Fast Forward", ""},
    CommandInfo{CMD_FAST_BACKWARD, "Fast &Backward\tB", "Fast Backward", "Fast Backward", ""},
    CommandInfo{CMD_REALLY_FAST_BACKWARD, "Really Fast Backward\tBB", "Fast Backward (very fast)", "Really Fast Backward", ""},
    CommandInfo{CMD_TO_BEGINNING, "&To Beginning\t<", "Go to the beginning of this board", "To Beginning", ""},
    CommandInfo{CMD_TO_END, "To &End\t>", "Go to the end of this board", "To End", ""},
    CommandInfo{CMD_PEN, "&Pen\tF1", "Normal freehand drawing more", "Pen", ""},
    CommandInfo{CMD_THICK_PEN, "&Thick Pen\tF2", "Freehand drawing with a thick pen", "Thick pen", ""},
    CommandInfo{CMD_LINE_SEGMENT, "Line &Segment...\tF3", "Draws a line segment after clicking on both endpoints", "Line Segment", ""},
    CommandInfo{CMD_CIRCLE, "&Circle...\tF4", "Draws circles by clicking on the centerpoint", "Circle", ""},
    CommandInfo{CMD_GRID, "&Grid...\tF5", "Draws a grid by clicking the two opposite corners", "Grid", ""},
    CommandInfo{CMD_ERASE_RECTANGLE, "&Erase Rectangle\tF6", "Erases the contents of a rectangle specified by clicking two opposite corners", "Erase rectangle", ""},
    CommandInfo{CMD_POINTER, "P&ointer\tF7", "Places a pointer on the screen", "Pointer", ""},
    CommandInfo{CMD_CANCEL_PENDING, "Cancel Pending Drawing", "Cancels the current line segment, circle, grid, or rectangle being drawn", "Cancel Pending Drawing", ""},
    CommandInfo{CMD_COLOR_BLACK, "&Black\t1", "Set the current color to black", "Black", ""},
    CommandInfo{CMD_COLOR_RED, "&Red\t2", "Set the current color to red", "Red", ""},
    CommandInfo{CMD_COLOR_GREEN, "&Green\t3", "Set the current color to green", "Green", ""},
    CommandInfo{CMD_COLOR_BLUE, "Bl&ue\t4", "Set the current color to blue", "Blue", ""},
    CommandInfo{CMD_COLOR_GREY, "Gr&ey\t5", "Set the current color to grey", "Grey", ""},
    CommandInfo{CMD_COLOR_BROWN, "Br&own\t6", "Set the current color to brown", "Brown", ""},
    CommandInfo{CMD_COLOR_PURPLE, "&Purple\t7", "Set the current color to purple", "Purple", ""},
    CommandInfo{CMD_COLOR_CYAN, "&Cyan\t8", "Set the current color to cyan", "Cyan", ""},
    CommandInfo{CMD_COLOR_YELLOW, "&Yellow\t9", "Set the current color to yellow", "Yellow", ""},
    CommandInfo{CMD_TOGGLE_ZOOM, "Toggle &Zoom", "", "", "F9"},
    CommandInfo{CMD_TOGGLE_SUBWINDOW, "Toggle &SubWindow", "", "", "F10"},
};

constexpr std::array MAIN_FILE = {ID_FILE_NEW, ID_FILE_OPEN, SEPARATOR, ID_APP_EXIT};
constexpr std::array HELP = {ID_HELP_KEYBOARD, SEPARATOR, ID_APP_ABOUT};

constexpr std::array LECTURE_FILE = {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_CLOSE, ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                     SEPARATOR, CMD_IMPORT_IMAGE, CMD_IMPORT_SLIDES, CMD_EXPORT_SWF, CMD_EXPORT_VIDEO, CMD_EXPORT_WEB_PAGE, SEPARATOR, ID_APP_EXIT};
constexpr std::array BOARD = {CMD_INSERT_BOARD, CMD_DELETE_BOARD, CMD_SWAP_WITH_NEXT, SEPARATOR,
                              CMD_EXPORT_FINAL_BOARD_IMAGE, CMD_EXPORT_ALL_BOARD_IMAGES};
constexpr std::array CONTROL = {CMD_UNDO, CMD_KILL, SEPARATOR, CMD_PLAY, CMD_RECORD, CMD_STOP, SEPARATOR,
                                CMD_FAST_FORWARD, CMD_REALLY_FAST_FORWARD, CMD_FAST_BACKWARD,
                                CMD_REALLY_FAST_BACKWARD, SEPARATOR, CMD_TO_BEGINNING, CMD_TO_END};
constexpr std::array MODE = {CMD_PEN, CMD_THICK_PEN, SEPARATOR, CMD_LINE_SEGMENT, CMD_CIRCLE, CMD_GRID,
                             SEPARATOR, CMD_ERASE_RECTANGLE, SEPARATOR, CMD_POINTER};
constexpr std::array COLOR = {CMD_COLOR_BLACK, CMD_COLOR_RED, CMD_COLOR_GREEN, CMD_COLOR_BLUE, CMD_COLOR_GREY,
                              CMD_COLOR_BROWN, CMD_COLOR_PURPLE, CMD_COLOR_CYAN, CMD_COLOR_YELLOW};
constexpr std::array WINDOW = {ID_WINDOW_CASCADE, ID_WINDOW_TILE, ID_WINDOW_ARRANGE, SEPARATOR,
                               ID_WINDOW_NEXT, ID_WINDOW_PREVIOUS, ID_WINDOW_CLOSE_BOARD, SEPARATOR,
                               CMD_TOGGLE_ZOOM, CMD_TOGGLE_SUBWINDOW};

const std::array MAIN_MENU = {MenuLayout{"&File", MAIN_FILE}, MenuLayout{"&Help", HELP}};
const std::array LECTURE_MENU = {
    MenuLayout{"&File", LECTURE_FILE}, MenuLayout{"&Board", BOARD},   MenuLayout{"&Control", CONTROL},
    MenuLayout{"&Mode", MODE},         MenuLayout{"Co&lor", COLOR},   MenuLayout{"&Window", WINDOW},
    MenuLayout{"&Help", HELP},
};

constexpr std::array TOOLBAR = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, SEPARATOR,
    CMD_TO_BEGINNING, CMD_REALLY_FAST_BACKWARD, CMD_FAST_BACKWARD, CMD_STOP, CMD_RECORD, CMD_PLAY,
    CMD_FAST_FORWARD, CMD_REALLY_FAST_FORWARD, CMD_TO_END, SEPARATOR,
    CMD_COLOR_BLACK, CMD_COLOR_RED, CMD_COLOR_GREEN, CMD_COLOR_BLUE, CMD_COLOR_GREY, CMD_COLOR_BROWN,
    CMD_COLOR_PURPLE, CMD_COLOR_CYAN, CMD_COLOR_YELLOW, SEPARATOR,
    CMD_PEN, CMD_THICK_PEN, CMD_LINE_SEGMENT, CMD_CIRCLE, CMD_GRID, CMD_ERASE_RECTANGLE, CMD_POINTER, SEPARATOR,
    CMD_CANCEL_PENDING,
};
// clang-format on

}  // namespace

std::span<const CommandInfo> allCommands()
{
    return COMMANDS;
}

const CommandInfo* commandInfo(int id)
{
    const auto it = std::find_if(COMMANDS.begin(), COMMANDS.end(), [id](const CommandInfo& c) { return c.id == id; });
    return it != COMMANDS.end() ? &*it : nullptr;
}

std::span<const MenuLayout> mainMenu()
{
    return MAIN_MENU;
}

std::span<const MenuLayout> lectureMenu()
{
    return LECTURE_MENU;
}

std::span<const int> toolbarLayout()
{
    return TOOLBAR;
}

}  // namespace mirvane
