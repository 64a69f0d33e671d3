#pragma once

// The program's command vocabulary: every menu item and toolbar button, with
// its number, text, prompt and tooltip, and the layout of the two menu bars
// and the toolbar.

#include <QKeySequence>
#include <QString>

#include <span>

namespace mirvane {

// The framework's own commands.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE = 57651;
// The keyboard's ways through the board windows, beside the arrangements.
constexpr int ID_WINDOW_CLOSE_BOARD = 57654;
constexpr int ID_WINDOW_NEXT = 57655;
constexpr int ID_WINDOW_PREVIOUS = 57656;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
// Help, Keyboard Shortcuts: the key map of the board.
constexpr int ID_HELP_KEYBOARD = 57670;

// Marks a separator in the layouts below.
constexpr int SEPARATOR = 0;

struct CommandInfo {
    int id;
    const char* text;      // as the menu shows it; after a tab, the key the user presses
    const char* prompt;    // the status bar's text while highlighted
    const char* tooltip;   // the toolbar button's tip; empty when there is no button
    const char* shortcut;  // the accelerator, in QKeySequence's portable form; empty for none
};

struct MenuLayout {
    const char* title;
    std::span<const int> items;
};

// Every command, in no particular order.
std::span<const CommandInfo> allCommands();
const CommandInfo* commandInfo(int id);
// A text of the table (a menu item, prompt, tooltip or menu title) in the user's language.
QString commandText(const char* text);
// The main window's menu while no lecture window is open, and the lecture window's.
std::span<const MenuLayout> mainMenu();
std::span<const MenuLayout> lectureMenu();
// The toolbar's buttons in order, SEPARATOR between the groups.
std::span<const int> toolbarLayout();

}  // namespace mirvane
