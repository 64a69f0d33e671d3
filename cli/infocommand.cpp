#include "audio/audiomanager.h"
#include "cli/commands.h"
#include "cli/openlecture.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QImage>

#include <cstdio>
#include <string>

namespace mirvane::cli {

namespace {

// Written by hand: the field order is part of the output, and QJsonObject sorts keys.
void appendEvent(std::string& out, const Event& e)
{
    out += "{\"frame\":" + std::to_string(e.frame) + ",\"x\":" + std::to_string(e.x) +
           ",\"y\":" + std::to_string(e.y) + ",\"color\":" + std::to_string(e.color) +
           ",\"kind\":" + std::to_string(e.kind) + ",\"phase\":" + std::to_string(e.phase);
    const std::shared_ptr<QImage> picture = e.holdsPicture() ? e.image.get() : nullptr;
    if (e.holdsPicture())
        out += ",\"width\":" + std::to_string(e.width) + ",\"height\":" + std::to_string(e.height);
    if (picture && !picture->isNull())
        out += ",\"picture\":[" + std::to_string(picture->width()) + "," +
               std::to_string(picture->height()) + "]}";
    else
        out += ",\"picture\":null}";
}

int framesOf(const AudioManager& audio, int board)
{
    int frames = 0;
    for (int slot = 0; slot < audio.getHighestChunk(); ++slot)
        frames += audio.chunkBoardTag(slot) == board ? 1 : 0;
    return frames;
}

}  // namespace

int runInfo(const QStringList& args)
{
    bool events = false;
    QString path;
    for (const QString& a : args) {
        if (a == QLatin1String("--events"))
            events = true;
        else if (a.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        else if (path.isEmpty())
            path = a;
        else
            return usageError(QStringLiteral("info takes one file"));
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("info needs a lecture file"));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (!openLecture(doc, path, SoundReading::LengthsOnly))
        return EXIT_BAD_INPUT;

    std::string out = "{\"boardCount\":" + std::to_string(doc.boardCount) +
                      ",\"chunks\":" + std::to_string(doc.audio->getHighestChunk()) + ",\"boards\":[";
    for (int b = 0; b < doc.boardCount; ++b) {
        const Board& board = doc.boards[static_cast<std::size_t>(b)];
        int pictures = 0;
        for (const Event& e : board)
            pictures += e.holdsPicture() ? 1 : 0;
        if (b > 0)
            out += ',';
        out += "{\"index\":" + std::to_string(b) + ",\"events\":" + std::to_string(board.count()) +
               ",\"frames\":" + std::to_string(framesOf(*doc.audio, b)) +
               ",\"pictures\":" + std::to_string(pictures);
        if (events) {
            out += ",\"eventList\":[";
            for (int i = 0; i < board.count(); ++i) {
                if (i > 0)
                    out += ',';
                appendEvent(out, board[i]);
            }
            out += ']';
        }
        out += '}';
    }
    out += "]}\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    return EXIT_OK;
}

}  // namespace mirvane::cli
