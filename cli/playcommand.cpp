#include "audio/audiomanager.h"
#include "audio/waveplayer.h"
#include "cli/commands.h"
#include "cli/openlecture.h"
#include "cli/tickloop.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace mirvane::cli {

namespace {

// With the whole ring queued, a device that has not given back a buffer in
// the time the ring lasts is not playing.
constexpr int STALL_TICKS = WAVE_BUFFER_COUNT * 100 / TICK_MS;

// Frames as the status line shows them: seconds and tenths.
void printPosition(int frame, int length, bool terminal)
{
    std::printf(terminal ? "\r%d.%d / %d.%d" : "%d.%d / %d.%d\n", frame / 10, frame % 10, length / 10,
                length % 10);
    std::fflush(stdout);
}

}  // namespace

int runPlay(const QStringList& args)
{
    QString path;
    int board = 0;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--board")) {
            bool ok = false;
            board = i + 1 < args.size() ? args[++i].toInt(&ok) : -1;
            if (!ok || board < 0 || board >= MAX_BOARDS)
                return usageError(QStringLiteral("--board takes a board number from 0 to %1").arg(MAX_BOARDS - 1));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else if (path.isEmpty()) {
            path = a;
        } else {
            return usageError(QStringLiteral("play takes one lecture file"));
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("play needs a lecture file"));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (!openLecture(doc, path) || !hasBoard(doc, path, board))
        return EXIT_BAD_INPUT;
    AudioManager& audio = *doc.audio;
    audio.selectBoard(board);
    const int length = audio.boardChunkCount();
    const bool terminal = ::isatty(STDOUT_FILENO);
    if (length == 0) {
        printPosition(0, 0, false);
        return EXIT_OK;
    }

    audio.setState(AUDIOSTATE_PLAY, 0);
    if (!audio.wavePlayer().isActive()) {
        audio.setState(AUDIOSTATE_STOP, 0);
        printError(QStringLiteral("no sound device: the default output did not open"));
        return EXIT_BAD_INPUT;
    }
    int shown = audio.getPosition();
    int stillTicks = 0;
    printPosition(shown, length, terminal);
    const bool finished = runTicks([&] {
        audio.serviceBuffers();
        const int position = std::min(audio.getPosition(), length);
        if (position != shown) {
            shown = position;
            stillTicks = 0;
            printPosition(shown, length, terminal);
        } else {
            ++stillTicks;
        }
        return position < length && stillTicks < STALL_TICKS;
    });
    audio.setState(AUDIOSTATE_STOP, 0);
    if (terminal)
        std::putchar('\n');
    if (finished && shown < length) {
        printError(QStringLiteral("no sound device: playback stopped moving at %1.%2").arg(shown / 10).arg(shown % 10));
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
