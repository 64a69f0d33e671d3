// Writes the lectures the web page checks open:
//   scenes.lec      every kind of drawing at known frames, a board of what
//                   only damaged files hold, and a tone that starts at a
//                   known frame of the second board
//   dense-hour.lec  an hour of handwriting on six boards, with sound
//   slides.lec      a coloured PDF page imported by `mirvane-cli slides`
//                   (MIRVANE_CLI names it), ink drawn over it, with sound
//   boards-100.lec  a hundred boards of 2 s of handwriting each, with sound
//   two-hours.lec   a hundred boards of 69 s each, two hours with the pauses
//
//   mirvane-web-lectures OUTDIR [scenes|dense-hour|slides|boards-100|two-hours]   (the first two without a name)

#include "audio/audiomanager.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "tests/slides/testdecks.h"

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

using namespace mirvane;

namespace {

constexpr int TONE_BOARD = 1;
constexpr int TONE_FRAME = 10;  // the first loud frame of the tone board

void add(Board& board, int frame, int kind, int phase, int x, int y, int color)
{
    board.append(makeEvent(frame, kind, phase, x, y, color));
}

void endAction(Board& board, int frame)
{
    add(board, frame, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, 1);
}

void stroke(Board& board, int kind, int color, int firstFrame, std::vector<std::pair<int, int>> points)
{
    add(board, firstFrame, kind, EVENTPHASE_DOWN, points[0].first, points[0].second, color);
    int frame = firstFrame;
    for (const auto& [x, y] : points)
        add(board, frame++, kind, EVENTPHASE_DRAG, x, y, color);
    add(board, frame - 1, kind, EVENTPHASE_UP, points.back().first, points.back().second, color);
    endAction(board, frame - 1);
}

void line(Board& board, int kind, int color, int frame, int x1, int y1, int x2, int y2)
{
    add(board, frame, EVENTKIND_LINESTART, EVENTPHASE_DOWN, x1, y1, color);
    add(board, frame, kind, EVENTPHASE_DOWN, x2, y2, color);
    endAction(board, frame);
}

void circle(Board& board, int kind, int color, int frame, int cx, int cy, int r)
{
    add(board, frame, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, cx + r, cy, color);
    add(board, frame, kind, EVENTPHASE_DOWN, cx, cy, color);
    endAction(board, frame);
}

void erase(Board& board, int frame, int x1, int y1, int x2, int y2)
{
    add(board, frame, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, x1, y1, 1);
    add(board, frame, EVENTKIND_ERASE, EVENTPHASE_DOWN, x2, y2, 1);
    endAction(board, frame);
}

void picture(Board& board, int frame, const QImage& image, int x, int y, int w, int h)
{
    Event e = makeEvent(frame, EVENTKIND_IMAGE, EVENTPHASE_DOWN, x, y, 1);
    e.width = w;
    e.height = h;
    e.setImage(std::make_shared<QImage>(image));
    board.append(e);
    e.releaseImage();
    endAction(board, frame);
}

// frames chunks of sound on the board; loud from frame `from` on, silent before.
void sound(AudioManager& audio, int board, int frames, int from, double hz)
{
    audio.selectBoard(board);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int f = 0; f < frames; ++f) {
        for (int i = 0; i < CHUNK_SAMPLES; ++i) {
            const double t = (static_cast<double>(f) * CHUNK_SAMPLES + i) / 22050.0;
            chunk[static_cast<std::size_t>(i)] = f < from ? 0 : static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * hz * t));
        }
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), audio.boardChunkCount());
    }
}

bool save(CScribbleDoc& doc, const QString& path)
{
    QString error;
    if (doc.onSaveDocument(path, &error))
        return true;
    std::fprintf(stderr, "mirvane-web-lectures: %s\n", error.toLocal8Bit().constData());
    return false;
}

bool writeScenes(const QString& path)
{
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.boardCount = 4;

    Board& first = doc.boards[0];
    stroke(first, EVENTKIND_PEN, 4, 2, {{200, 300}, {320, 360}, {450, 330}, {600, 420}, {760, 380}, {900, 500}, {1000, 460}});
    stroke(first, EVENTKIND_THICKPEN, 2, 12, {{300, 900}, {500, 1000}, {700, 880}, {900, 1050}});
    // A dot: the pen went down and up on one point.
    stroke(first, EVENTKIND_PEN, 7, 17, {{1500, 200}});
    line(first, EVENTKIND_LINE, 3, 20, 1100, 200, 1900, 700);
    line(first, EVENTKIND_THICKLINE, 6, 21, 1100, 1300, 1900, 1100);
    circle(first, EVENTKIND_CIRCLE, 8, 22, 1400, 800, 250);
    circle(first, EVENTKIND_THICKCIRCLE, 5, 23, 600, 650, 180);
    // Across the first stroke and the thin circle.
    erase(first, 28, 700, 250, 1450, 900);
    add(first, 30, EVENTKIND_POINTER, EVENTPHASE_DOWN, 400, 400, 1);
    for (int f = 30; f <= 33; ++f)
        add(first, f, EVENTKIND_POINTER, EVENTPHASE_DRAG, 400 + 150 * (f - 30), 400 + 60 * (f - 30), 1);
    add(first, 34, EVENTKIND_POINTER, EVENTPHASE_UP, 850, 580, 1);
    endAction(first, 34);
    stroke(first, EVENTKIND_THICKPEN, 9, 36, {{150, 1400}, {400, 1350}, {650, 1420}});

    Board& second = doc.boards[1];
    QImage gradient(80, 60, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 3, y * 4, 200 - x));
    picture(second, 3, gradient, 300, 200, 1200, 900);
    stroke(second, EVENTKIND_THICKPEN, 1, 8, {{200, 1300}, {900, 300}, {1700, 1300}});
    erase(second, 12, 1000, 700, 1400, 1000);

    // A board without sound: everything at frame 0.
    Board& third = doc.boards[2];
    line(third, EVENTKIND_THICKLINE, 4, 0, 100, 100, 1900, 1400);
    circle(third, EVENTKIND_CIRCLE, 2, 0, 1000, 750, 400);

    // What only a damaged file holds, all drawn as the renderer draws it: a
    // kind outside the table that still starts the next line, a phase outside
    // it that starts nothing, a colour outside the palette, a point far off
    // the board, a circle whose radius point lies left of its centre, and
    // frames out of order.
    Board& fourth = doc.boards[3];
    add(fourth, 0, 99, EVENTPHASE_DOWN, 1800, 200, 1);
    add(fourth, 0, EVENTKIND_LINE, EVENTPHASE_DOWN, 200, 1300, 3);
    add(fourth, 0, EVENTKIND_PEN, 7, 500, 500, 2);
    add(fourth, 0, 8, EVENTPHASE_DRAG, 600, 300, 2);
    add(fourth, 0, EVENTKIND_PEN, EVENTPHASE_DRAG, 1000, 700, 2);
    add(fourth, 0, EVENTKIND_THICKPEN, EVENTPHASE_DOWN, 300, 300, 42);
    add(fourth, 0, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 900, 1200, 42);
    line(fourth, EVENTKIND_THICKLINE, 7, 0, -30000, 700, 1500, 1400);
    add(fourth, 0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1300, 1000, 4);
    add(fourth, 0, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1500, 1000, 4);
    endAction(fourth, 0);
    // Frames that go back down: the board's frame 0 ends at the first later frame.
    add(fourth, 1, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, 1);
    for (int y = 100; y <= 500; y += 200)
        line(fourth, EVENTKIND_THICKLINE, 1, 0, 100, y, 1900, y);

    sound(*doc.audio, 0, 40, 40, 440.0);
    sound(*doc.audio, TONE_BOARD, 20, TONE_FRAME, 660.0);
    doc.audio->selectBoard(0);
    return save(doc, path);
}

// Ten minutes a board: strokes of a few dozen points, two or three a frame,
// a line or a circle now and then, the pointer every few seconds and the
// board wiped every 200 s, as a busy lecturer writes.
bool writeDenseHour(const QString& path)
{
    constexpr int BOARDS = 6;
    constexpr int FRAMES = 6000;
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.boardCount = BOARDS;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(-15, 15);
    std::uniform_int_distribution<int> place(100, 1400);
    for (int b = 0; b < BOARDS; ++b) {
        Board& board = doc.boards[static_cast<std::size_t>(b)];
        board.reserve(FRAMES * 4);
        int x = 0;
        int y = 0;
        int left = 0;
        int kind = EVENTKIND_PEN;
        int color = 1;
        const auto endStroke = [&](int f) {
            if (left == 0)
                return;
            add(board, f, kind, EVENTPHASE_UP, x, y, color);
            endAction(board, f);
            left = 0;
        };
        for (int f = 0; f < FRAMES; ++f) {
            const bool other = f % 2000 == 1999 || f % 40 == 20 || f % 97 == 50 || f % 53 == 30;
            if (other)
                endStroke(f);
            if (f % 2000 == 1999) {
                erase(board, f, 0, 0, 2000, 1500);
                continue;
            }
            if (f % 40 == 20) {
                add(board, f, EVENTKIND_POINTER, EVENTPHASE_DOWN, place(random), place(random), 1);
                add(board, f, EVENTKIND_POINTER, EVENTPHASE_UP, place(random), place(random), 1);
                endAction(board, f);
            } else if (f % 97 == 50) {
                circle(board, f % 2 ? EVENTKIND_THICKCIRCLE : EVENTKIND_CIRCLE, 1 + f % 9, f, place(random), place(random), 60);
            } else if (f % 53 == 30) {
                line(board, f % 2 ? EVENTKIND_THICKLINE : EVENTKIND_LINE, 1 + f % 9, f, place(random), place(random),
                     place(random), place(random));
            }
            for (int k = 0; k < 3; ++k) {
                if (left == 0) {
                    x = place(random) + 300;
                    y = place(random);
                    kind = f % 5 ? EVENTKIND_PEN : EVENTKIND_THICKPEN;
                    color = 1 + (f / 7) % 9;
                    left = 30;
                    add(board, f, kind, EVENTPHASE_DOWN, x, y, color);
                }
                x = std::clamp(x + step(random), 0, 1999);
                y = std::clamp(y + step(random), 0, 1499);
                add(board, f, kind, EVENTPHASE_DRAG, x, y, color);
                if (--left == 0) {
                    left = 1;
                    endStroke(f);
                }
            }
        }
        sound(*doc.audio, b, FRAMES, 0, 200.0 + 50 * b);
    }
    doc.audio->selectBoard(0);
    return save(doc, path);
}

// boards boards of `frames` frames each, handwriting from the first frame on:
// strokes of 30 points, two points a frame, each board in its own colour.
bool writeManyBoards(const QString& path, int boards, int frames)
{
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    doc.boardCount = boards;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(-20, 20);
    std::uniform_int_distribution<int> place(200, 1300);
    for (int b = 0; b < boards; ++b) {
        Board& board = doc.boards[static_cast<std::size_t>(b)];
        const int color = 1 + b % 9;
        int x = 0;
        int y = 0;
        int left = 0;
        for (int f = 0; f < frames; ++f) {
            for (int k = 0; k < 2; ++k) {
                if (left == 0) {
                    x = place(random) + 300;
                    y = place(random);
                    left = 30;
                    add(board, f, EVENTKIND_THICKPEN, EVENTPHASE_DOWN, x, y, color);
                }
                x = std::clamp(x + step(random), 0, 1999);
                y = std::clamp(y + step(random), 0, 1499);
                add(board, f, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, x, y, color);
                if (--left == 0) {
                    add(board, f, EVENTKIND_THICKPEN, EVENTPHASE_UP, x, y, color);
                    endAction(board, f);
                }
            }
        }
        sound(*doc.audio, b, frames, 0, 220.0 + 5 * (b % 40));
    }
    doc.audio->selectBoard(0);
    return save(doc, path);
}

// The slide under strokes of several colours and widths, a line and a circle,
// drawn through the board's 30 frames of sound.
bool writeSlides(const QDir& dir)
{
    const QString cli = QProcessEnvironment::systemEnvironment().value(QStringLiteral("MIRVANE_CLI"));
    if (cli.isEmpty()) {
        std::fputs("mirvane-web-lectures: MIRVANE_CLI names the tool that imports the slides\n", stderr);
        return false;
    }
    const QString deck = dir.filePath(QStringLiteral("slides.pdf"));
    const QString path = dir.filePath(QStringLiteral("slides.lec"));
    test::writePdf(deck, {test::WIDE});
    QProcess slides;
    slides.start(cli, {QStringLiteral("slides"), deck, path});
    if (!slides.waitForFinished(120000) || slides.exitStatus() != QProcess::NormalExit || slides.exitCode() != 0) {
        std::fprintf(stderr, "mirvane-web-lectures: mirvane-cli slides: %s\n",
                     slides.readAllStandardError().constData());
        return false;
    }
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    QString error;
    if (!doc.onOpenDocument(path, &error)) {
        std::fprintf(stderr, "mirvane-web-lectures: %s\n", error.toLocal8Bit().constData());
        return false;
    }
    Board& board = doc.boards[0];
    stroke(board, EVENTKIND_PEN, 1, 2, {{300, 500}, {500, 620}, {700, 560}, {900, 800}, {1100, 700}});
    stroke(board, EVENTKIND_THICKPEN, 3, 8, {{400, 1100}, {800, 1000}, {1200, 1150}, {1600, 1000}});
    line(board, EVENTKIND_THICKLINE, 5, 14, 200, 300, 1800, 1200);
    circle(board, EVENTKIND_CIRCLE, 7, 18, 1400, 500, 150);
    sound(*doc.audio, 0, 30, 0, 330.0);
    doc.audio->selectBoard(0);
    return save(doc, path);
}

}  // namespace

int main(int argc, char** argv)
{
    // The deck's text needs fonts, which only a GUI application has.
    QGuiApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: mirvane-web-lectures OUTDIR [scenes|dense-hour|slides|boards-100|two-hours]\n", stderr);
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!dir.mkpath(QStringLiteral(".")))
        return 2;
    const QString which = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool scenes = which.isEmpty() || which == QLatin1String("scenes");
    const bool dense = which.isEmpty() || which == QLatin1String("dense-hour");
    const bool withSlides = which == QLatin1String("slides");
    const bool hundred = which == QLatin1String("boards-100");
    const bool twoHours = which == QLatin1String("two-hours");
    if (!scenes && !dense && !withSlides && !hundred && !twoHours) {
        std::fprintf(stderr, "mirvane-web-lectures: no lecture called %s\n", argv[2]);
        return 1;
    }
    if (scenes && !writeScenes(dir.filePath(QStringLiteral("scenes.lec"))))
        return 2;
    if (dense && !writeDenseHour(dir.filePath(QStringLiteral("dense-hour.lec"))))
        return 2;
    if (withSlides && !writeSlides(dir))
        return 2;
    if (hundred && !writeManyBoards(dir.filePath(QStringLiteral("boards-100.lec")), 100, 20))
        return 2;
    // 100 boards of 690 frames, the frame past each and 99 pauses of 30: 7207 s.
    if (twoHours && !writeManyBoards(dir.filePath(QStringLiteral("two-hours.lec")), 100, 690))
        return 2;
    return 0;
}
