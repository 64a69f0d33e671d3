#include "app/keymap.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mirvane {

namespace {

constexpr std::array KEY_MAP = {
    KeyMapRow{"R, S, P", "record, stop, play (P at a board's end starts from its beginning)"},
    KeyMapRow{"F, FF, B, BB", "forward and backward at 3 and 10 times, pressed once or twice"},
    KeyMapRow{"< > (comma, full stop)", "to the beginning, to the end of the board"},
    KeyMapRow{"Z, K", "undo the last action of this tenth of a second; kill from here on (sound too; K asks first)"},
    KeyMapRow{"1 to 9", "black, red, green, blue, grey, brown, purple, cyan, yellow"},
    KeyMapRow{"F1 to F7", "pen, thick pen, line segment, circle, grid, erase rectangle, pointer (F3 to F5 ask for options)"},
    KeyMapRow{"Escape", "ends a series of segments, drops a pending corner; cancels an export"},
    KeyMapRow{"F9, F10", "toggle zoom, toggle the sub-window; arrows scroll while zoomed"},
    KeyMapRow{"Ctrl+N, Ctrl+O, Ctrl+S", "new, open, save (saving while recording keeps recording)"},
    KeyMapRow{"Ctrl+F4, Ctrl+F6, Ctrl+Shift+F6", "close the board window, next and previous board window"},
};

}  // namespace

std::span<const KeyMapRow> keyMap()
{
    return KEY_MAP;
}

QString keyMapText()
{
    std::size_t width = 0;
    for (const KeyMapRow& row : KEY_MAP)
        width = std::max(width, std::strlen(row.keys));
    QString text;
    for (const KeyMapRow& row : KEY_MAP)
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromUtf8(row.keys).leftJustified(static_cast<int>(width)), QString::fromUtf8(row.what));
    return text;
}

}  // namespace mirvane
