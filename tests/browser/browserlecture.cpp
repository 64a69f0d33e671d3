// Writes the lecture the browser checks export: BOARDS boards of SECONDS of a
// tone each, board b with one thick line across the board at a height of its
// own (y = 300 + 400 b board units), drawn in its first frame, so that a
// picture of the movie tells which board is showing.

#include "audio/audiomanager.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace mirvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int boards = argc == 4 ? std::atoi(argv[2]) : 0;
    const int seconds = argc == 4 ? std::atoi(argv[3]) : 0;
    if (boards < 1 || boards > 3 || seconds < 1 || seconds > 60) {
        std::fputs("usage: mirvane-browser-lecture OUT.lec BOARDS(1-3) SECONDS(1-60)\n", stderr);
        return 1;
    }
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.boardCount = boards;
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int b = 0; b < boards; ++b) {
        Board& board = doc.boards[static_cast<std::size_t>(b)];
        const int y = 300 + 400 * b;
        const int color = 2 + b;  // red, green, blue
        board.append(makeEvent(0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, y, color));
        board.append(makeEvent(0, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, y, color));
        board.append(makeEvent(0, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, color));

        // A different pitch on each board, so that a jump is heard too.
        const double hz = 330.0 * (b + 2) / 2;
        doc.audio->selectBoard(b);
        for (int f = 0; f < seconds * 10; ++f) {
            for (int i = 0; i < CHUNK_SAMPLES; ++i) {
                const double t = (f * CHUNK_SAMPLES + i) / 22050.0;
                chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * t));
            }
            doc.audio->serviceBuffers();
            doc.audio->processChunk(chunk.data(), doc.audio->boardChunkCount());
        }
    }
    doc.audio->selectBoard(0);
    QString error;
    if (!doc.onSaveDocument(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "mirvane-browser-lecture: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    return 0;
}
