// The heartbeat's tick and the transport: stop, record, play, seek.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"
#include "model/documenthost.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/viewclock.h"

#include <algorithm>
#include <limits>

namespace mirvane {

namespace {

constexpr int FRAME_MS = 100;  // one frame of real time
constexpr int SEEK_RATE = 3;
constexpr int FAST_SEEK_RATE = 10;

int seekRate(int state)
{
    return state == DOCSTATE_FASTFORWARD || state == DOCSTATE_FASTBACKWARD ? FAST_SEEK_RATE : SEEK_RATE;
}

// Frames passed at rate since the seek clock, kept in int range however long
// the clock ran without a tick.
int framesSince(SeekClock now, SeekClock since, int rate)
{
    const std::int64_t frames = elapsedMilliseconds(now, since) * rate / FRAME_MS;
    return static_cast<int>(std::clamp<std::int64_t>(frames, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

}  // namespace

void CScribbleView::tick(int code)
{
    if (code != HEARTBEAT_TICK_CODE)
        return;
    doc_.audio->serviceBuffers();
    // A device that did not open, stopped on its own, or was given up by the
    // service above (its stream broke, or it went quiet for a second) leaves
    // the transport claiming a recording or playback nobody gets: it stops,
    // and says so.
    if (!devicesMatchTransport())
        handleKey(KEY_S);
    refreshPreview();
    movePlayHead();

    const int state = doc_.transportState;
    const int length = doc_.audio->boardChunkCount();
    if ((state == DOCSTATE_PLAY || state == DOCSTATE_FORWARD || state == DOCSTATE_FASTFORWARD)
        && position() >= length) {
        setPosition(length);
        // No clearing: this adds the Events stamped with the last frame.
        renderer_.renderRange(0, length);
        handleKey(KEY_S);
    }
    if ((state == DOCSTATE_BACKWARD || state == DOCSTATE_FASTBACKWARD) && position() <= 0) {
        setPosition(0);
        clearAndRender(0);
        handleKey(KEY_S);
    }
    updateStatus();
}

void CScribbleView::movePlayHead()
{
    const int p = position();
    const SeekClock now = seekClockAt(clock_.nowMilliseconds());
    switch (doc_.transportState) {
    case DOCSTATE_PLAY: {
        const int f = doc_.audio->getPosition();
        renderer_.renderRange(p, f - 1);
        setPosition(f);
        break;
    }
    case DOCSTATE_RECORD:
        // Recorded Events were drawn when they were made.
        setPosition(doc_.audio->boardChunkCount());
        break;
    case DOCSTATE_FORWARD:
    case DOCSTATE_FASTFORWARD: {
        const int f = framesSince(now, doc_.seekClock, seekRate(doc_.transportState));
        renderer_.renderRange(p, f - 1);
        setPosition(f);
        break;
    }
    case DOCSTATE_BACKWARD:
    case DOCSTATE_FASTBACKWARD: {
        const int f =
            doc_.audio->boardChunkCount() - framesSince(now, doc_.seekClock, seekRate(doc_.transportState));
        clearAndRender(f - 1);
        setPosition(f);
        break;
    }
    default:
        break;
    }
}

bool CScribbleView::devicesMatchTransport()
{
    switch (doc_.transportState) {
    case DOCSTATE_RECORD:
        return doc_.audio->waveRecorder().isActive();
    case DOCSTATE_PLAY:
        return doc_.audio->wavePlayer().isActive();
    default:
        return true;
    }
}

// Stop's own part; the key routine has already cancelled pending shapes.
void CScribbleView::stopTransport()
{
    if (doc_.transportState == DOCSTATE_EXPORT || doc_.transportState == DOCSTATE_IMPORT)
        return;
    const bool recording = doc_.transportState == DOCSTATE_RECORD;
    doc_.transportState = DOCSTATE_STOP;
    doc_.audio->setState(AUDIOSTATE_STOP, 0);
    // Read once the recorder has stopped: a chunk it delivered while stopping
    // still belongs to the recording, and the head must end at the board's end.
    if (recording)
        setPosition(doc_.audio->boardChunkCount());
    // The shapes are cancelled: their preview goes with them.
    if (renderer_.holdsRubberBand())
        renderer_.eraseRubberBand();
    // Replaying the frames before the head over the window leaves the board
    // only while the window holds nothing drawn after them: an erase in the
    // head's frame, say, would get the strokes beneath it painted back.
    const int p = position();
    if (renderer_.replayKeeps(p - 1))
        renderer_.showFrames(p - 1, true);
    else
        clearAndRender(p);
}

void CScribbleView::recordAfterStop()
{
    const int p = position();
    if (doc_.audio->boardChunkCount() != p)
        return;
    doc_.transportState = DOCSTATE_RECORD;
    doc_.audio->setState(AUDIOSTATE_RECORD, p);
    // Sound alone is work to keep too: closing must offer to save it.
    doc_.host().setModified(true);
}

void CScribbleView::playAfterStop()
{
    doc_.transportState = DOCSTATE_PLAY;
    if (position() == doc_.audio->boardChunkCount()) {
        setPosition(0);
        clearAndRender(0);
    }
    doc_.audio->setState(AUDIOSTATE_PLAY, position());
}

void CScribbleView::forward()
{
    doc_.transportState = doc_.transportState == DOCSTATE_FORWARD ? DOCSTATE_FASTFORWARD : DOCSTATE_FORWARD;
    const int rate = seekRate(doc_.transportState);
    // Started back in time, so that the next tick goes on from the head at the new speed.
    doc_.seekClock = movedBack(seekClockAt(clock_.nowMilliseconds()), position() * FRAME_MS / rate);
}

void CScribbleView::backward()
{
    doc_.transportState = doc_.transportState == DOCSTATE_BACKWARD ? DOCSTATE_FASTBACKWARD : DOCSTATE_BACKWARD;
    const int rate = seekRate(doc_.transportState);
    const int behind = doc_.audio->boardChunkCount() - position();
    doc_.seekClock = movedBack(seekClockAt(clock_.nowMilliseconds()), behind * FRAME_MS / rate);
}

void CScribbleView::toBeginningAfterStop()
{
    setPosition(0);
    clearAndRender(0);
}

void CScribbleView::toEndAfterStop()
{
    setPosition(doc_.audio->boardChunkCount());
    clearAndRender(position());
}

}  // namespace mirvane
