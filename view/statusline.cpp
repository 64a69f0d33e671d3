#include "view/statusline.h"

#include "export/exportjob.h"
#include "model/event.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

// clang-format off
constexpr std::array<const char*, 9> STATE_WORDS = {
    QT_TRANSLATE_NOOP("StatusLine", "???"),
    QT_TRANSLATE_NOOP("StatusLine", "stopped"),
    QT_TRANSLATE_NOOP("StatusLine", "recording"),
    QT_TRANSLATE_NOOP("StatusLine", "playing"),
    QT_TRANSLATE_NOOP("StatusLine", "fast backward"),
    QT_TRANSLATE_NOOP("StatusLine", "really fast backward"),
    "",
    QT_TRANSLATE_NOOP("StatusLine", "fast forward"),
    QT_TRANSLATE_NOOP("StatusLine", "really fast forward"),
};

constexpr std::array<const char*, 15> TOOL_WORDS = {
    QT_TRANSLATE_NOOP("StatusLine", "???"),
    QT_TRANSLATE_NOOP("StatusLine", "pen"),
    QT_TRANSLATE_NOOP("StatusLine", "thick pen"),
    QT_TRANSLATE_NOOP("StatusLine", "segment"),
    QT_TRANSLATE_NOOP("StatusLine", "circle"),
    QT_TRANSLATE_NOOP("StatusLine", "grid"),
    QT_TRANSLATE_NOOP("StatusLine", "erase rectangle"),
    QT_TRANSLATE_NOOP("StatusLine", "pointer"),
    "",
    QT_TRANSLATE_NOOP("StatusLine", "thick segment"),
    "",
    "",
    "",
    QT_TRANSLATE_NOOP("StatusLine", "thick circle"),
    QT_TRANSLATE_NOOP("StatusLine", "insert image --- click on upper-left and lower-right corners"),
};

constexpr std::array<const char*, 10> COLOR_WORDS = {
    QT_TRANSLATE_NOOP("StatusLine", "???"),
    QT_TRANSLATE_NOOP("StatusLine", "black"),
    QT_TRANSLATE_NOOP("StatusLine", "red"),
    QT_TRANSLATE_NOOP("StatusLine", "green"),
    QT_TRANSLATE_NOOP("StatusLine", "blue"),
    QT_TRANSLATE_NOOP("StatusLine", "grey"),
    QT_TRANSLATE_NOOP("StatusLine", "brown"),
    QT_TRANSLATE_NOOP("StatusLine", "purple"),
    QT_TRANSLATE_NOOP("StatusLine", "cyan"),
    QT_TRANSLATE_NOOP("StatusLine", "yellow"),
};

// clang-format on

// A value the table has no word for reads as its first entry.
template <std::size_t N>
QString word(const std::array<const char*, N>& words, int index)
{
    const char* w = index >= 0 && static_cast<std::size_t>(index) < N ? words[static_cast<std::size_t>(index)] : words[0];
    return *w ? QCoreApplication::translate("StatusLine", w) : QString();
}

}  // namespace

QString statusLine(int position, int length, int transportState, int mode, int series, int color)
{
    // The numbers read the same in every language.
    QString text = QString::asprintf("%d.%d/%d.%d ", position / 10, position % 10, length / 10, length % 10) +
                   word(STATE_WORDS, transportState);
    if (transportState != DOCSTATE_RECORD && transportState != DOCSTATE_STOP)
        return text;
    if (mode == EVENTKIND_PEN || mode == EVENTKIND_THICKPEN)
        text += QStringLiteral(" (%1, %2)").arg(word(TOOL_WORDS, mode), word(COLOR_WORDS, color));
    else if (mode == EVENTKIND_LINE || mode == EVENTKIND_THICKLINE)
        text += QStringLiteral(" (%1, %2)")
                    .arg(series == 1 ? QCoreApplication::translate("StatusLine", "poly-%1").arg(word(TOOL_WORDS, mode))
                                     : word(TOOL_WORDS, mode),
                         word(COLOR_WORDS, color));
    else
        text += QStringLiteral(" (%1)").arg(word(TOOL_WORDS, mode));
    return text;
}

QString exportProgressLine(const char* formatName, const ExportProgress& progress)
{
    const int boards = std::max(progress.boards, 1);
    const int board = std::clamp(progress.board + 1, 1, boards);
    const int percent = std::clamp(progress.percent(), 0, 100);
    return QCoreApplication::translate("StatusLine", "Exporting to %1: %2%, board %3 of %4. ESC=Cancel")
        .arg(QCoreApplication::translate("ExportFormat", formatName))
        .arg(percent)
        .arg(board)
        .arg(boards);
}

QString importProgressLine(int page, int pages)
{
    return QCoreApplication::translate("StatusLine", "Importing slides, page %1 of %2.  ESC=Cancel.").arg(page).arg(pages);
}

}  // namespace mirvane
