#include "export/exportdriver.h"

#include "audio/audiomanager.h"
#include "export/animation.h"
#include "export/exportlimits.h"
#include "export/movietimeline.h"
#include "export/timelinecursor.h"
#include "model/eventpairs.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace mirvane {

bool exportBusy = false;

namespace {

constexpr int MOVIE_WIDTH_PX = 500;
// Outside the picture: moving the arrow there hides it.
constexpr int HIDDEN_POINTER = 5000;

QString g_exportError;
// Where the boards of the movie being built lie, measured when it started.
MovieTimeline g_timeline;
QString noMemory()
{
    return QCoreApplication::translate("Export", "Could not export the movie: not enough memory to export it");
}

// Differences of points from a damaged file can pass the int range.
int clampToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// The movie's line width for a kind: 1 thin, 3 thick.
int widthOf(int kind)
{
    return isThick(kind) ? 3 : 1;
}

void pointerRule(CScribbleDoc& doc, const Event& e, int frame)
{
    if (e.kind == EVENTKIND_POINTER) {
        doc.exportPointerShown = 1;
        animation::anim_pointer(frame, e.x, e.y);
    } else if (doc.exportPointerShown == 1) {
        doc.exportPointerShown = 0;
        animation::anim_pointer(frame, HIDDEN_POINTER, HIDDEN_POINTER);
    }
}

void exportEvent(CScribbleDoc& doc, const Board& events, int i, int frame)
{
    const Event& e = events[i];
    if (e.phase == EVENTPHASE_DOWN) {
        if (e.kind == EVENTKIND_IMAGE) {
            const std::shared_ptr<QImage> picture = e.image.get();
            animation::anim_image(frame, picture.get(), e.x, e.y, e.width, e.height);
            return;
        }
        pointerRule(doc, e, frame);
        switch (e.kind) {
        case EVENTKIND_LINE:
        case EVENTKIND_THICKLINE:
            if (const int p = partnerOf(events, i); p >= 0)
                animation::anim_line(frame, events[p].x, events[p].y, e.x, e.y, e.color, widthOf(e.kind));
            break;
        case EVENTKIND_CIRCLE:
        case EVENTKIND_THICKCIRCLE:
            if (const int r = partnerOf(events, i); r >= 0)
                animation::anim_circle(frame, e.x, e.y, clampToInt(exactCircleRadius(events[r], e)), e.color,
                                       widthOf(e.kind));
            break;
        case EVENTKIND_ERASE:
            if (const int p = partnerOf(events, i); p >= 0)
                animation::anim_erase(frame, e.x, e.y, events[p].x, events[p].y);
            break;
        default:
            break;
        }
    } else if (e.phase == EVENTPHASE_DRAG) {
        pointerRule(doc, e, frame);
        if (e.kind == EVENTKIND_PEN || e.kind == EVENTKIND_THICKPEN) {
            if (const int q = partnerOf(events, i); q >= 0) {
                const Event& from = events[q];
                // A dot: one unit to the right, so that it shows.
                const int x = from.x == e.x && from.y == e.y ? clampToInt(std::int64_t{e.x} + 1) : e.x;
                animation::anim_line(frame, from.x, from.y, x, e.y, e.color, widthOf(e.kind));
            }
        }
    } else if (e.phase == EVENTPHASE_UP && e.kind == EVENTKIND_POINTER) {
        doc.exportPointerShown = 0;
        animation::anim_pointer(frame, HIDDEN_POINTER, HIDDEN_POINTER);
    }
}

}  // namespace

bool startExport(CScribbleDoc& doc, const QString& path, int kind, QString* error)
{
    MovieTimeline timeline = movieTimeline(doc);
    const QString problem = exportLimitProblem(doc, timeline.chunkCounts());
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    doc.exportKind = kind;
    std::vector<int> lengths(static_cast<std::size_t>(doc.boardCount));
    for (int i = 0; i < doc.boardCount; ++i)
        lengths[static_cast<std::size_t>(i)] = timeline.segmentFrames(i);
    g_exportError.clear();
    try {
        animation::anim_begin(path, kind, doc.boardCount, lengths, BOARD_WIDTH, BOARD_HEIGHT, MOVIE_WIDTH_PX);
    } catch (const std::bad_alloc&) {
        if (animation::_anim_active)
            animation::anim_cancel();
        doc.audio->selectBoard(0);
        if (error)
            *error = noMemory();
        return false;
    }
    g_timeline = std::move(timeline);
    doc.exportPointerShown = 0;
    doc.exportFrameBase = 0;
    doc.exportFrame = 0;
    doc.exportEventIndex = 0;
    doc.exportBoard = 0;
    doc.audio->selectBoard(0);
    return true;
}

namespace {

void step(CScribbleDoc& doc);

}  // namespace

void exportStep(CScribbleDoc& doc)
{
    if (exportBusy)
        return;
    exportBusy = true;
    try {
        step(doc);
    } catch (const std::bad_alloc&) {
        // The movie so far is dropped; the lecture itself is untouched.
        if (animation::_anim_active)
            animation::anim_cancel();
        g_exportError = noMemory();
        doc.transportState = DOCSTATE_STOP;
    }
    exportBusy = false;
}

namespace {

void step(CScribbleDoc& doc)
{
    TimelineCursor at(g_timeline, doc.exportBoard, doc.exportFrame);
    if (at.ended()) {
        QString error;
        if (!animation::anim_finish(&error))
            g_exportError = error;
        doc.transportState = DOCSTATE_STOP;
        return;
    }
    if (at.inPause()) {
        // The movie runs through the pause on its own: anim_end_board emits its frames.
        at.nextBoard();
        doc.exportBoard = at.board();
        doc.audio->selectBoard(at.board());
        doc.exportFrameBase = static_cast<int>(at.movieFrame());
        animation::anim_end_board(doc.exportFrameBase);
        doc.exportFrame = 0;
        doc.exportEventIndex = 0;
    }
    const int p = at.frame();
    const int frame = static_cast<int>(at.movieFrame());
    animation::anim_audio(frame, doc.audio->getChunk(p));
    const Board& events = doc.boards[static_cast<std::size_t>(at.board())];
    int i = doc.exportEventIndex;
    for (; i < events.count() && events[i].frame == p; ++i)
        exportEvent(doc, events, i, frame);
    at.advance();
    doc.exportFrame = at.frame();
    doc.exportEventIndex = i;
}

}  // namespace

QString takeExportError()
{
    return std::exchange(g_exportError, QString());
}

QString proposedExportName(const QString& documentPath)
{
    const int separator = std::max(documentPath.lastIndexOf(QLatin1Char('/')),
                                   documentPath.lastIndexOf(QLatin1Char('\\')));
    QString name = documentPath.mid(separator + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

}  // namespace mirvane
