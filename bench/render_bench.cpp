// Replaying a board: a whole board of freehand strokes through the renderer
// next to the same segments drawn straight with QPainter, so bench/run can
// print the ratio, and the frames one 75 ms tick passes on a dense board.

#include "audio/nullwavedevice.h"
#include "bench/denseboard.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "render/boardmapping.h"
#include "render/imagecanvas.h"
#include "view/boardrenderer.h"
#include "view/clientarea.h"

#include "bench/benchsupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPainter>

#include <vector>

using namespace mirvane;

namespace {

constexpr int FRAMES = bench::DENSE_FRAMES;
const QSize CLIENT(1000, 750);

HeadlessHost g_host;
NullWaveBackend g_backend;

std::unique_ptr<CScribbleDoc> makeDocument()
{
    auto doc = std::make_unique<CScribbleDoc>(g_host, g_host, &g_backend);
    doc->onNewDocument();
    bench::fillDenseBoard(doc->boards[0]);
    return doc;
}

CScribbleDoc& document()
{
    static std::unique_ptr<CScribbleDoc> doc = makeDocument();
    return *doc;
}

void BM_ReplayBoard(benchmark::State& state)
{
    CScribbleDoc& doc = document();
    ImageCanvas canvas(CLIENT);
    FixedClientArea client(CLIENT);
    BoardRenderer renderer(doc, canvas, client);
    for (auto _ : state) {
        renderer.clearBoard();
        renderer.renderRange(0, FRAMES);
        benchmark::DoNotOptimize(canvas.image().constBits());
    }
}
BENCHMARK(BM_ReplayBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: the segments the board describes, already in pixels, with the
// pens the window draws them with, straight into a QImage.
void BM_RawQPainter(benchmark::State& state)
{
    struct Segment {
        QLineF line;
        int pen;
    };
    const Board& board = document().boards[0];
    std::vector<Segment> segments;
    for (int i = 1; i < board.count(); ++i) {
        const Event& e = board[i];
        if (e.phase != EVENTPHASE_DRAG)
            continue;
        const Event& p = board[i - 1];
        const ClientPoint a = fitPoint(p.x, p.y, CLIENT.width(), CLIENT.height());
        const ClientPoint b = fitPoint(e.x, e.y, CLIENT.width(), CLIENT.height());
        segments.push_back({QLineF(a.x, a.y, b.x, b.y), (e.kind == EVENTKIND_THICKPEN ? 20 : 10) + e.color});
    }
    std::vector<QPen> pens;
    for (const Pen& pen : makePens()) {
        QPen q(QColor(redOf(pen.color), greenOf(pen.color), blueOf(pen.color)));
        q.setWidth(pen.width);
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
        pens.push_back(q);
    }
    QImage image(CLIENT, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        // Smoothed, as the window draws them.
        painter.setRenderHint(QPainter::Antialiasing);
        int current = -1;
        for (const Segment& s : segments) {
            if (s.pen != current) {
                painter.setPen(pens[static_cast<std::size_t>(s.pen)]);
                current = s.pen;
            }
            painter.drawLine(s.line);
        }
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_RawQPainter)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Playing passes one frame per tick, now and then two; the board is already on screen.
void BM_TickRenderRange(benchmark::State& state)
{
    CScribbleDoc& doc = document();
    ImageCanvas canvas(CLIENT);
    FixedClientArea client(CLIENT);
    BoardRenderer renderer(doc, canvas, client);
    renderer.clearBoard();
    renderer.renderRange(0, FRAMES);
    int frame = 0;
    for (auto _ : state) {
        renderer.renderRange(frame, frame + 1);
        frame = (frame + 2) % FRAMES;
    }
    benchmark::DoNotOptimize(canvas.image().constBits());
}
BENCHMARK(BM_TickRenderRange)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
