#include "view/statusline.h"

#include "export/exportjob.h"
#include "model/event.h"
#include "model/scribbledoc.h"

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

constexpr std::array<const char*, 9> STATE_WORDS = {
    "???", "stopped", "recording", "playing", "fast backward", "really fast backward", "", "fast forward",
    "really fast forward"};

constexpr std::array<const char*, 15> TOOL_WORDS = {
    "???", "pen", "thick pen", "segment", "circle", "grid", "erase rectangle", "pointer", "", "thick segment",
    "", "", "", "thick circle", "insert image --- click on upper-left and lower-right corners"};

constexpr std::array<const char*, 10> COLOR_WORDS = {"???",  "black", "red",    "green", "blue",
                                                     "grey", "brown", "purple", "cyan",  "yellow"};

// A value the table has no word for reads as its first entry.
template <std::size_t N>
const char* word(const std::array<const char*, N>& words, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? words[static_cast<std::size_t>(index)] : words[0];
}

}  // namespace

QString statusLine(int position, int length, int transportState, int mode, int series, int color)
{
    QString text = QString::asprintf("%d.%d/%d.%d %s", position / 10, position % 10, length / 10, length % 10,
                                     word(STATE_WORDS, transportState));
    if (transportState != DOCSTATE_RECORD && transportState != DOCSTATE_STOP)
        return text;
    if (mode == EVENTKIND_PEN || mode == EVENTKIND_THICKPEN)
        text += QString::asprintf(" (%s, %s)", word(TOOL_WORDS, mode), word(COLOR_WORDS, color));
    else if (mode == EVENTKIND_LINE || mode == EVENTKIND_THICKLINE)
        text += QString::asprintf(" (%s%s, %s)", series == 1 ? "poly-" : "", word(TOOL_WORDS, mode),
                                  word(COLOR_WORDS, color));
    else
        text += QString::asprintf(" (%s)", word(TOOL_WORDS, mode));
    return text;
}

QString exportProgressLine(const char* formatName, const ExportProgress& progress)
{
    const int boards = std::max(progress.boards, 1);
    const int board = std::clamp(progress.board + 1, 1, boards);
    const int percent = std::clamp(progress.percent(), 0, 100);
    return QString::asprintf("Exporting to %s: %d%%, board %d of %d. ESC=Cancel", formatName, percent, board, boards);
}

QString importProgressLine(int page, int pages)
{
    return QStringLiteral("Importing slides, page %1 of %2.  ESC=Cancel.").arg(page).arg(pages);
}

}  // namespace mirvane
