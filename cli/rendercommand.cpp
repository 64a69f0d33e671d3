#include "audio/audiomanager.h"
#include "cli/commands.h"
#include "cli/openlecture.h"
#include "cli/optionvalues.h"
#include "export/boardimages.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "render/imagecanvas.h"
#include "render/renderboard.h"

namespace mirvane::cli {

namespace {

// Big enough for any screen, small enough that the image always fits in memory.
constexpr int MAX_SIDE = 16384;

}  // namespace

int runRender(const QStringList& args)
{
    QString input;
    QString output;
    int board = -1;
    int frame = -1;
    bool frameGiven = false;
    bool antialias = true;
    QSize size(1000, 750);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--board") || a == QLatin1String("--frame") || a == QLatin1String("--size")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--board")) {
                if (!parseInt(value, &board) || board < 0)
                    return usageError(QStringLiteral("--board takes a board number from 0, not '%1'").arg(value));
            } else if (a == QLatin1String("--frame")) {
                if (!parseInt(value, &frame) || frame < 0)
                    return usageError(QStringLiteral("--frame takes a frame number from 0, not '%1'").arg(value));
                frameGiven = true;
            } else {
                if (!parseSize(value, MAX_SIDE, &size))
                    return usageError(
                        QStringLiteral("--size takes WxH, each from 1 to %1, not '%2'").arg(MAX_SIDE).arg(value));
            }
        } else if (a == QLatin1String("--no-antialias")) {
            antialias = false;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else if (input.isEmpty()) {
            input = a;
        } else if (output.isEmpty()) {
            output = a;
        } else {
            return usageError(QStringLiteral("render takes a lecture file and an output file"));
        }
    }
    if (output.isEmpty())
        return usageError(QStringLiteral("render needs a lecture file and an output file"));
    if (board < 0)
        return usageError(QStringLiteral("render needs --board N"));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (!openLecture(doc, input, SoundReading::LengthsOnly) || !hasBoard(doc, input, board))
        return EXIT_BAD_INPUT;
    doc.audio->selectBoard(board);
    if (!frameGiven)
        frame = doc.audio->boardChunkCount();

    ImageCanvas canvas(size);
    if (canvas.image().isNull()) {
        printError(QStringLiteral("not enough memory for a %1x%2 image").arg(size.width()).arg(size.height()));
        return EXIT_BAD_INPUT;
    }
    DisplaySettings settings = DisplaySettings::fit(size);
    settings.smooth = antialias;
    renderBoard(doc.boards[static_cast<std::size_t>(board)], BoardPens{doc.pens, doc.dashedPen}, frame, canvas,
                settings);
    QString error;
    if (!writePng(canvas.image(), output, &error)) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
