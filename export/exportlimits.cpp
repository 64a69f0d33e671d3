#include "export/exportlimits.h"

#include "export/movietimeline.h"
#include "export/swf/swfmovie.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>
#include <climits>

namespace mirvane {

namespace {

bool opensShape(const Event& e)
{
    if (e.phase == EVENTPHASE_DOWN)
        return e.kind == EVENTKIND_LINE || e.kind == EVENTKIND_THICKLINE || e.kind == EVENTKIND_CIRCLE ||
               e.kind == EVENTKIND_THICKCIRCLE;
    return e.phase == EVENTPHASE_DRAG && (e.kind == EVENTKIND_PEN || e.kind == EVENTKIND_THICKPEN);
}

}  // namespace

DrawingBound drawingBound(const Board& board)
{
    // Lines and circles of one frame share a shape; an erase rectangle or a
    // picture closes it and stands in a shape of its own.
    DrawingBound bound;
    bool open = false;
    int frame = INT_MIN;
    for (const Event& e : board) {
        if (e.frame != frame) {
            bound.shapes += open ? 1 : 0;
            open = false;
            frame = e.frame;
        }
        if (opensShape(e)) {
            open = true;
        } else if (e.phase == EVENTPHASE_DOWN && (e.kind == EVENTKIND_ERASE || e.kind == EVENTKIND_IMAGE)) {
            bound.shapes += (open ? 1 : 0) + 1;
            bound.bitmaps += e.kind == EVENTKIND_IMAGE ? 1 : 0;
            open = false;
        }
    }
    bound.shapes += open ? 1 : 0;
    return bound;
}

QString exportLimitProblem(const CScribbleDoc& doc, std::span<const int> boardLengths)
{
    const long long frames = MovieTimeline({boardLengths.begin(), boardLengths.end()}).totalFrames();
    if (frames > swf::SWF_MAX_FRAMES)
        return QCoreApplication::translate(
                   "Export",
                   "This lecture is too long for a Flash movie: it would have %1 frames, and a movie can hold "
                   "at most %2 frames, %3 minutes including the 3 seconds between boards.")
            .arg(frames)
            .arg(swf::SWF_MAX_FRAMES)
            .arg(swf::SWF_MAX_FRAMES / 600);

    // The pointer arrow, then two characters per board marker and eleven for the other controls.
    long long characters = 1 + 2LL * (doc.boardCount - 1) + 11;
    for (int b = 0; b < doc.boardCount; ++b) {
        const DrawingBound bound = drawingBound(doc.boards[static_cast<std::size_t>(b)]);
        if (bound.shapes > EXPORT_MAX_SHAPES_PER_BOARD)
            return QCoreApplication::translate(
                       "Export",
                       "Board %1 holds too many drawings for a Flash movie: up to %2 shapes, and a board can "
                       "have at most %3.")
                .arg(b + 1)
                .arg(bound.shapes)
                .arg(EXPORT_MAX_SHAPES_PER_BOARD);
        characters += bound.shapes + bound.bitmaps;
    }
    if (characters > swf::SWF_MAX_CHARACTER_ID)
        return QCoreApplication::translate(
                   "Export",
                   "This lecture holds too many drawings for a Flash movie: up to %1 shapes, pictures and "
                   "controls, and a movie can have at most %2.")
            .arg(characters)
            .arg(swf::SWF_MAX_CHARACTER_ID);
    return {};
}

QString exportLimitProblem(CScribbleDoc& doc)
{
    return exportLimitProblem(doc, movieTimeline(doc).chunkCounts());
}

}  // namespace mirvane
