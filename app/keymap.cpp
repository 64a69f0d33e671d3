/*
 * Builds the list of keys and their meanings from two sources and can lay it out as plain text.
 * keyMap puts the fixed board keys first, then adds one row for each menu that contributes
 * shortcuts, taking their wording from the command table. keyMapText formats the English rows in
 * two columns. Nothing is cached, so a translated list follows the translator installed at the
 * time of the call.
 */
#include "app/keymap.h"

#include "app/commandtable.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

// One fixed row. Both strings are only marked for translation here and are looked up under the
// context "KeyMap" in keyMap, so the two contexts must match.
struct BoardKeys {
    const char* keys;
    const char* what;
};

// The keys the board window itself reads (its key routine), which no menu item carries.
// clang-format off
constexpr std::array BOARD_KEYS = {
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "R, S, P"), QT_TRANSLATE_NOOP("KeyMap", "record, stop, play (P at a board's end starts from its beginning)")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "F, FF, B, BB"), QT_TRANSLATE_NOOP("KeyMap", "forward and backward at 3 and 10 times, pressed once or twice")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "< > (comma, full stop)"), QT_TRANSLATE_NOOP("KeyMap", "to the beginning, to the end of the board")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "Z, K"), QT_TRANSLATE_NOOP("KeyMap", "undo the last action of this tenth of a second; kill from here on (sound too; K asks first)")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "1 to 9"), QT_TRANSLATE_NOOP("KeyMap", "black, red, green, blue, grey, brown, purple, cyan, yellow")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "F1 to F7"), QT_TRANSLATE_NOOP("KeyMap", "pen, thick pen, line segment, circle, grid, erase rectangle, pointer (F3 to F5 ask for options)")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "Escape"), QT_TRANSLATE_NOOP("KeyMap", "ends a series of segments, drops a pending corner; cancels an export")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "Arrow keys"), QT_TRANSLATE_NOOP("KeyMap", "scroll the board while zoomed")},
    BoardKeys{QT_TRANSLATE_NOOP("KeyMap", "Ctrl+click"), QT_TRANSLATE_NOOP("KeyMap", "on a stroke while stopped: the play head to just after it; the status line says when it was drawn")},
};
// clang-format on

// A menu item's words without its mnemonic, key hint and the dots of a dialog.
QString plainCommandText(QString text)
{
    // The key hint goes first, because the dots are found only at the very end: "&Open...\tCtrl+O"
    // becomes "&Open...", then "&Open", then "Open".
    text = text.section(QLatin1Char('\t'), 0, 0);
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    // Removes an ampersand unless another follows it, so a doubled one, which stands for a literal
    // ampersand, shrinks to one: "A && B" gives "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.trimmed();
}

}  // namespace

std::vector<KeyMapRow> keyMap(KeyMapLanguage language)
{
    const bool translated = language == KeyMapLanguage::Translated;
    const auto text = [translated](const char* context, const char* source) {
        return translated ? QCoreApplication::translate(context, source) : QString::fromUtf8(source);
    };
    std::vector<KeyMapRow> rows;
    for (const BoardKeys& k : BOARD_KEYS)
        rows.push_back({text("KeyMap", k.keys), text("KeyMap", k.what)});
    // The accelerators, one row per menu, in the menus' order.
    const QKeySequence::SequenceFormat format = translated ? QKeySequence::NativeText : QKeySequence::PortableText;
    // Ids already shown. A command that stands in several menus appears only in the row of the
    // first.
    std::vector<int> listed;
    for (const MenuLayout& menu : lectureMenu()) {
        QStringList keys;
        QStringList what;
        for (int id : menu.items) {
            const CommandInfo* c = commandInfo(id);
            // Skips ids without a command, commands with an empty shortcut and repeats. The null
            // test must come first, since the next one reads through c.
            if (!c || !*c->shortcut || std::find(listed.begin(), listed.end(), id) != listed.end())
                continue;
            listed.push_back(id);
            // keys and what grow together, so the nth shortcut in the row belongs to the nth
            // description.
            keys << QKeySequence(QString::fromLatin1(c->shortcut)).toString(format);
            what << plainCommandText(text("Command", c->text));
        }
        if (!keys.isEmpty())
            rows.push_back({keys.join(QStringLiteral(", ")), what.join(QStringLiteral(", "))});
    }
    return rows;
}

QString keyMapText()
{
    const std::vector<KeyMapRow> rows = keyMap(KeyMapLanguage::English);
    // The widest key text must be known before the first line is written, hence two passes. If it
    // has 22 characters, each description starts after 2 + 22 + 2 = 26.
    qsizetype width = 0;
    for (const KeyMapRow& row : rows)
        width = std::max(width, row.keys.size());
    QString text;
    for (const KeyMapRow& row : rows)
        text += QStringLiteral("  %1  %2\n").arg(row.keys.leftJustified(width), row.what);
    return text;
}

}  // namespace mirvane
