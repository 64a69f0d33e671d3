#pragma once

// The keys of the board and of the main window, as the lecturer learns them:
// one table for the Keyboard Shortcuts window and for --help.

#include <QString>

#include <span>

namespace mirvane {

struct KeyMapRow {
    const char* keys;
    const char* what;
};

std::span<const KeyMapRow> keyMap();
// The table as plain text, one key per line, the descriptions in one column.
QString keyMapText();

}  // namespace mirvane
