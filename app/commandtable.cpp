#include "app/commandtable.h"

#include "view/commandids.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

// clang-format off
constexpr std::array COMMANDS = {
    CommandInfo{ID_FILE_NEW, QT_TRANSLATE_NOOP("Command", "&New\tCtrl+N"), QT_TRANSLATE_NOOP("Command", "Create a new document"), QT_TRANSLATE_NOOP("Command", "New"), "Ctrl+N"},
    CommandInfo{ID_FILE_OPEN, QT_TRANSLATE_NOOP("Command", "&Open...\tCtrl+O"), QT_TRANSLATE_NOOP("Command", "Open an existing document"), QT_TRANSLATE_NOOP("Command", "Open"), "Ctrl+O"},
    CommandInfo{ID_FILE_CLOSE, QT_TRANSLATE_NOOP("Command", "&Close"), QT_TRANSLATE_NOOP("Command", "Close the active document"), "", ""},
    CommandInfo{ID_FILE_SAVE, QT_TRANSLATE_NOOP("Command", "&Save\tCtrl+S"), QT_TRANSLATE_NOOP("Command", "Save the active document"), QT_TRANSLATE_NOOP("Command", "Save"), "Ctrl+S"},
    CommandInfo{ID_FILE_SAVE_AS, QT_TRANSLATE_NOOP("Command", "Save &As..."), QT_TRANSLATE_NOOP("Command", "Save the active document with a new name"), "", ""},
    CommandInfo{ID_APP_EXIT, QT_TRANSLATE_NOOP("Command", "E&xit"), QT_TRANSLATE_NOOP("Command", "Quit the application; prompts to save documents"), "", ""},
    CommandInfo{ID_HELP_KEYBOARD, QT_TRANSLATE_NOOP("Command", "&Keyboard Shortcuts"), QT_TRANSLATE_NOOP("Command", "List the keys of the board and what they do"), "", ""},
    CommandInfo{ID_APP_ABOUT, QT_TRANSLATE_NOOP("Command", "&About..."), QT_TRANSLATE_NOOP("Command", "Display program information, version number and copyright"), "", ""},
    CommandInfo{ID_WINDOW_CASCADE, QT_TRANSLATE_NOOP("Command", "&Cascade"), QT_TRANSLATE_NOOP("Command", "Arrange windows so they overlap"), "", ""},
    CommandInfo{ID_WINDOW_TILE, QT_TRANSLATE_NOOP("Command", "&Tile"), QT_TRANSLATE_NOOP("Command", "Arrange windows as non-overlapping tiles"), "", ""},
    CommandInfo{ID_WINDOW_ARRANGE, QT_TRANSLATE_NOOP("Command", "&Arrange Icons"), QT_TRANSLATE_NOOP("Command", "Arrange icons at the bottom of the window"), "", ""},
    CommandInfo{ID_WINDOW_NEXT, QT_TRANSLATE_NOOP("Command", "Ne&xt Window\tCtrl+F6"), QT_TRANSLATE_NOOP("Command", "Activate the next board window"), "", "Ctrl+F6"},
    CommandInfo{ID_WINDOW_PREVIOUS, QT_TRANSLATE_NOOP("Command", "P&revious Window\tCtrl+Shift+F6"), QT_TRANSLATE_NOOP("Command", "Activate the previous board window"), "", "Ctrl+Shift+F6"},
    CommandInfo{ID_WINDOW_CLOSE_BOARD, QT_TRANSLATE_NOOP("Command", "Cl&ose Board Window\tCtrl+F4"), QT_TRANSLATE_NOOP("Command", "Close the active board window"), "", "Ctrl+F4"},
    CommandInfo{CMD_IMPORT_IMAGE, QT_TRANSLATE_NOOP("Command", "Import &Image..."), "", "", ""},
    CommandInfo{CMD_IMPORT_SLIDES, QT_TRANSLATE_NOOP("Command", "Import Sli&des..."), QT_TRANSLATE_NOOP("Command", "Make every page of a PDF, or every picture chosen, a new board after this one"), "", ""},
    CommandInfo{CMD_EXPORT_SWF, QT_TRANSLATE_NOOP("Command", "Export as &Macromedia Flash Video (.SWF)..."), QT_TRANSLATE_NOOP("Command", "Write out this video sequence to a .SWF file"), "", ""},
    CommandInfo{CMD_EXPORT_VIDEO, QT_TRANSLATE_NOOP("Command", "Export as &Video..."), QT_TRANSLATE_NOOP("Command", "Write out this lecture as an MP4 or WebM video"), "", ""},
    CommandInfo{CMD_EXPORT_WEB_PAGE, QT_TRANSLATE_NOOP("Command", "Export as &Web Page..."), QT_TRANSLATE_NOOP("Command", "Write the lecture as one web page that plays in any browser"), "", ""},
    CommandInfo{CMD_INSERT_BOARD, QT_TRANSLATE_NOOP("Command", "&Insert New Board "), QT_TRANSLATE_NOOP("Command", "Inserts a new empty board after the currently board"), "", ""},
    CommandInfo{CMD_DELETE_BOARD, QT_TRANSLATE_NOOP("Command", "&Delete Current Board"), QT_TRANSLATE_NOOP("Command", "Deletes the current board and all of its contents"), "", ""},
    CommandInfo{CMD_SWAP_WITH_NEXT, QT_TRANSLATE_NOOP("Command", "&Swap with Next Board"), QT_TRANSLATE_NOOP("Command", "Swaps the current board's ordering with the next board"), "", ""},
    CommandInfo{CMD_EXPORT_FINAL_BOARD_IMAGE, QT_TRANSLATE_NOOP("Command", "&Export Final Board Image..."), QT_TRANSLATE_NOOP("Command", "Write the final image of this board to a .PNG file"), "", ""},
    CommandInfo{CMD_EXPORT_ALL_BOARD_IMAGES, QT_TRANSLATE_NOOP("Command", "Export &All Board Images..."), QT_TRANSLATE_NOOP("Command", "Write the final image of all boards to .PNG files and a .PDF handout"), "", ""},
    CommandInfo{CMD_UNDO, QT_TRANSLATE_NOOP("Command", "Undo in Current Frame\tZ"), "", "", ""},
    CommandInfo{CMD_KILL, QT_TRANSLATE_NOOP("Command", "&Kill From Current Frame Onward\tK"), QT_TRANSLATE_NOOP("Command", "Deletes all content from the current frame onward on the current board"), "", ""},
    CommandInfo{CMD_PLAY, QT_TRANSLATE_NOOP("Command", "&Play\tP"), QT_TRANSLATE_NOOP("Command", "Play from this point forward"), QT_TRANSLATE_NOOP("Command", "Play"), ""},
    CommandInfo{CMD_RECORD, QT_TRANSLATE_NOOP("Command", "&Record\tR"), QT_TRANSLATE_NOOP("Command", "Start Recording"), QT_TRANSLATE_NOOP("Command", "Record"), ""},
    CommandInfo{CMD_STOP, QT_TRANSLATE_NOOP("Command", "&Stop\tS"), QT_TRANSLATE_NOOP("Command", "Stop Playing or Recording"), QT_TRANSLATE_NOOP("Command", "Stop"), ""},
    CommandInfo{CMD_FAST_FORWARD, QT_TRANSLATE_NOOP("Command", "Fast &Forward\tF"), QT_TRANSLATE_NOOP("Command", "Fast Forward"), QT_TRANSLATE_NOOP("Command", "Fast Forward"), ""},
    CommandInfo{CMD_REALLY_FAST_FORWARD, QT_TRANSLATE_NOOP("Command", "Really Fast Forward\tFF"), QT_TRANSLATE_NOOP("Command", "Fast Forward (very fast)"), QT_TRANSLATE_NOOP("Command", "Really Fast Forward"), ""},
    CommandInfo{CMD_FAST_BACKWARD, QT_TRANSLATE_NOOP("Command", "Fast &Backward\tB"), QT_TRANSLATE_NOOP("Command", "Fast Backward"), QT_TRANSLATE_NOOP("Command", "Fast Backward"), ""},
    CommandInfo{CMD_REALLY_FAST_BACKWARD, QT_TRANSLATE_NOOP("Command", "Really Fast Backward\tBB"), QT_TRANSLATE_NOOP("Command", "Fast Backward (very fast)"), QT_TRANSLATE_NOOP("Command", "Really Fast Backward"), ""},
    CommandInfo{CMD_TO_BEGINNING, QT_TRANSLATE_NOOP("Command", "&To Beginning\t<"), QT_TRANSLATE_NOOP("Command", "Go to the beginning of this board"), QT_TRANSLATE_NOOP("Command", "To Beginning"), ""},
    CommandInfo{CMD_TO_END, QT_TRANSLATE_NOOP("Command", "To &End\t>"), QT_TRANSLATE_NOOP("Command", "Go to the end of this board"), QT_TRANSLATE_NOOP("Command", "To End"), ""},
    CommandInfo{CMD_PEN, QT_TRANSLATE_NOOP("Command", "&Pen\tF1"), QT_TRANSLATE_NOOP("Command", "Normal freehand drawing more"), QT_TRANSLATE_NOOP("Command", "Pen"), ""},
    CommandInfo{CMD_THICK_PEN, QT_TRANSLATE_NOOP("Command", "&Thick Pen\tF2"), QT_TRANSLATE_NOOP("Command", "Freehand drawing with a thick pen"), QT_TRANSLATE_NOOP("Command", "Thick pen"), ""},
    CommandInfo{CMD_LINE_SEGMENT, QT_TRANSLATE_NOOP("Command", "Line &Segment...\tF3"), QT_TRANSLATE_NOOP("Command", "Draws a line segment after clicking on both endpoints"), QT_TRANSLATE_NOOP("Command", "Line Segment"), ""},
    CommandInfo{CMD_CIRCLE, QT_TRANSLATE_NOOP("Command", "&Circle...\tF4"), QT_TRANSLATE_NOOP("Command", "Draws circles by clicking on the centerpoint"), QT_TRANSLATE_NOOP("Command", "Circle"), ""},
    CommandInfo{CMD_GRID, QT_TRANSLATE_NOOP("Command", "&Grid...\tF5"), QT_TRANSLATE_NOOP("Command", "Draws a grid by clicking the two opposite corners"), QT_TRANSLATE_NOOP("Command", "Grid"), ""},
    CommandInfo{CMD_ERASE_RECTANGLE, QT_TRANSLATE_NOOP("Command", "&Erase Rectangle\tF6"), QT_TRANSLATE_NOOP("Command", "Erases the contents of a rectangle specified by clicking two opposite corners"), QT_TRANSLATE_NOOP("Command", "Erase rectangle"), ""},
    CommandInfo{CMD_POINTER, QT_TRANSLATE_NOOP("Command", "P&ointer\tF7"), QT_TRANSLATE_NOOP("Command", "Places a pointer on the screen"), QT_TRANSLATE_NOOP("Command", "Pointer"), ""},
    CommandInfo{CMD_CANCEL_PENDING, QT_TRANSLATE_NOOP("Command", "Cancel Pending Drawing"), QT_TRANSLATE_NOOP("Command", "Cancels the current line segment, circle, grid, or rectangle being drawn"), QT_TRANSLATE_NOOP("Command", "Cancel Pending Drawing"), ""},
    CommandInfo{CMD_COLOR_BLACK, QT_TRANSLATE_NOOP("Command", "&Black\t1"), QT_TRANSLATE_NOOP("Command", "Set the current color to black"), QT_TRANSLATE_NOOP("Command", "Black"), ""},
    CommandInfo{CMD_COLOR_RED, QT_TRANSLATE_NOOP("Command", "&Red\t2"), QT_TRANSLATE_NOOP("Command", "Set the current color to red"), QT_TRANSLATE_NOOP("Command", "Red"), ""},
    CommandInfo{CMD_COLOR_GREEN, QT_TRANSLATE_NOOP("Command", "&Green\t3"), QT_TRANSLATE_NOOP("Command", "Set the current color to green"), QT_TRANSLATE_NOOP("Command", "Green"), ""},
    CommandInfo{CMD_COLOR_BLUE, QT_TRANSLATE_NOOP("Command", "Bl&ue\t4"), QT_TRANSLATE_NOOP("Command", "Set the current color to blue"), QT_TRANSLATE_NOOP("Command", "Blue"), ""},
    CommandInfo{CMD_COLOR_GREY, QT_TRANSLATE_NOOP("Command", "Gr&ey\t5"), QT_TRANSLATE_NOOP("Command", "Set the current color to grey"), QT_TRANSLATE_NOOP("Command", "Grey"), ""},
    CommandInfo{CMD_COLOR_BROWN, QT_TRANSLATE_NOOP("Command", "Br&own\t6"), QT_TRANSLATE_NOOP("Command", "Set the current color to brown"), QT_TRANSLATE_NOOP("Command", "Brown"), ""},
    CommandInfo{CMD_COLOR_PURPLE, QT_TRANSLATE_NOOP("Command", "&Purple\t7"), QT_TRANSLATE_NOOP("Command", "Set the current color to purple"), QT_TRANSLATE_NOOP("Command", "Purple"), ""},
    CommandInfo{CMD_COLOR_CYAN, QT_TRANSLATE_NOOP("Command", "&Cyan\t8"), QT_TRANSLATE_NOOP("Command", "Set the current color to cyan"), QT_TRANSLATE_NOOP("Command", "Cyan"), ""},
    CommandInfo{CMD_COLOR_YELLOW, QT_TRANSLATE_NOOP("Command", "&Yellow\t9"), QT_TRANSLATE_NOOP("Command", "Set the current color to yellow"), QT_TRANSLATE_NOOP("Command", "Yellow"), ""},
    CommandInfo{CMD_TOGGLE_ZOOM, QT_TRANSLATE_NOOP("Command", "Toggle &Zoom"), "", "", "F9"},
    CommandInfo{CMD_TOGGLE_SUBWINDOW, QT_TRANSLATE_NOOP("Command", "Toggle &SubWindow"), "", "", "F10"},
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

const std::array MAIN_MENU = {MenuLayout{QT_TRANSLATE_NOOP("Command", "&File"), MAIN_FILE}, MenuLayout{QT_TRANSLATE_NOOP("Command", "&Help"), HELP}};
const std::array LECTURE_MENU = {
    MenuLayout{QT_TRANSLATE_NOOP("Command", "&File"), LECTURE_FILE}, MenuLayout{QT_TRANSLATE_NOOP("Command", "&Board"), BOARD},   MenuLayout{QT_TRANSLATE_NOOP("Command", "&Control"), CONTROL},
    MenuLayout{QT_TRANSLATE_NOOP("Command", "&Mode"), MODE},         MenuLayout{QT_TRANSLATE_NOOP("Command", "Co&lor"), COLOR},   MenuLayout{QT_TRANSLATE_NOOP("Command", "&Window"), WINDOW},
    MenuLayout{QT_TRANSLATE_NOOP("Command", "&Help"), HELP},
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

QString commandText(const char* text)
{
    return *text ? QCoreApplication::translate("Command", text) : QString();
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
