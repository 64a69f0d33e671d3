#pragma once

// The keys of the board and of the main window, as the lecturer learns them:
// one list for the Keyboard Shortcuts window and for --help. The board's own
// keys come from the table here; the menu shortcuts from the command table,
// so that the list shows every accelerator the menus have.

#include <QString>

#include <vector>

namespace mirvane {

struct KeyMapRow {
    QString keys;
    QString what;
};

// In the user's language, or in English, the texts' source, for the command line.
enum class KeyMapLanguage { Translated, English };

std::vector<KeyMapRow> keyMap(KeyMapLanguage language = KeyMapLanguage::Translated);
// The table in English as plain text, one key per line, the descriptions in one column.
QString keyMapText();

}  // namespace mirvane
