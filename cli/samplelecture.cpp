// Writes a small demonstration lecture: two boards with strokes, a line, a
// circle and a picture, and a few seconds of a tone, so a new checkout has a
// lecture to look at before any has been recorded.

#include "audio/audiomanager.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace mirvane;

namespace {

void add(Board& board, int frame, int kind, int phase, int x, int y, int color)
{
    board.append(makeEvent(frame, kind, phase, x, y, color));
}

void endAction(Board& board, int frame) { add(board, frame, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, 1); }

void addTone(AudioManager& audio, int board, int frames, double hz)
{
    audio.selectBoard(board);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < CHUNK_SAMPLES; ++i) {
            const double t = (f * CHUNK_SAMPLES + i) / 22050.0;
            chunk[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * hz * t));
        }
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), audio.boardChunkCount());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mirvane-make-sample OUT.lec\n", stderr);
        return 1;
    }
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.boardCount = 2;

    Board& first = doc.boards[0];
    // A blue wave drawn over the first two seconds.
    add(first, 2, EVENTKIND_PEN, EVENTPHASE_DOWN, 200, 700, 4);
    add(first, 2, EVENTKIND_PEN, EVENTPHASE_DRAG, 200, 700, 4);
    for (int i = 1; i <= 16; ++i)
        add(first, 2 + i, EVENTKIND_PEN, EVENTPHASE_DRAG, 200 + 100 * i, 700 + static_cast<int>(200 * std::sin(i * 0.8)), 4);
    add(first, 18, EVENTKIND_PEN, EVENTPHASE_UP, 1800, 700, 4);
    endAction(first, 18);
    // A red line and a thick green circle.
    add(first, 22, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 200, 1200, 2);
    add(first, 22, EVENTKIND_LINE, EVENTPHASE_DOWN, 1800, 1200, 2);
    endAction(first, 22);
    add(first, 25, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1300, 400, 3);
    add(first, 25, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1000, 400, 3);
    endAction(first, 25);

    Board& second = doc.boards[1];
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 5, 160));
    Event image;
    image.frame = 5;
    image.kind = EVENTKIND_IMAGE;
    image.phase = EVENTPHASE_DOWN;
    image.x = 500;
    image.y = 400;
    image.width = 1000;
    image.height = 750;
    image.color = 1;
    image.setImage(std::make_shared<QImage>(picture));
    second.append(image);
    image.releaseImage();
    endAction(second, 5);

    addTone(*doc.audio, 0, 30, 440.0);
    addTone(*doc.audio, 1, 10, 660.0);
    doc.audio->selectBoard(0);

    QString error;
    if (!doc.onSaveDocument(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "mirvane-make-sample: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    return 0;
}
