// How long the desktop program takes from start-up to its first painted
// board window: with a new lecture, and with a lecture of two hours of sound
// (MIRVANE_BENCH_LECTURE, as bench/run makes it). On the offscreen platform
// without sound devices, so only our own work and Qt's is measured.

#include "bench/benchsupport.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace {

using namespace mirvane;

// Starts the program and runs its events until the first board window has
// been painted on the screen.
std::unique_ptr<CScribbleApp> startUp(const QStringList& arguments, benchmark::State& state)
{
    auto app = std::make_unique<CScribbleApp>();
    if (!app->initInstance(QStringList{QStringLiteral("--no-splash")} + arguments)) {
        state.SkipWithError("start-up failed");
        return app;
    }
    const QList<QMdiSubWindow*> windows = app->mainFrame()->mdiArea().subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) {
        state.SkipWithError("no board window");
        return app;
    }
    const BoardWidget& first = static_cast<CChildFrame*>(windows.front())->board();
    while (first.paints() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return app;
}

void run(benchmark::State& state, const QStringList& arguments)
{
    for (auto _ : state) {
        std::unique_ptr<CScribbleApp> app = startUp(arguments, state);
        state.PauseTiming();
        if (CMainFrame* main = app->mainFrame())
            for (LectureDocument* d : main->documents().documents())
                d->setModified(false);
        app.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_StartWithNewLecture(benchmark::State& state)
{
    run(state, {});
}
BENCHMARK(BM_StartWithNewLecture)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartWithTwoHourLecture(benchmark::State& state)
{
    const char* lecture = std::getenv("MIRVANE_BENCH_LECTURE");
    if (!lecture) {
        state.SkipWithError("set MIRVANE_BENCH_LECTURE to a lecture of two hours (bench/run makes one)");
        return;
    }
    run(state, {QString::fromLocal8Bit(lecture)});
}
BENCHMARK(BM_StartWithTwoHourLecture)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("MIRVANE_AUDIO", "none");
    // A folder of its own for recovery journals: those of a program that
    // crashed on this machine would put a question into the start-up measured.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication qt(argc, argv);
    return mirvane::bench::runBenchmarks(argc, argv);
}
