// How long the desktop program takes from start-up to its first painted
// board window: with a new lecture, and with a lecture of two hours of sound
// (MIRVANE_BENCH_LECTURE, as bench/run makes it). On the offscreen platform
// without sound devices, so only our own work and Qt's is measured.
// `--first-paint` starts it once instead, for a timing from exec that holds
// what the dynamic loader does too (bench/run, against plainwindow).

#include "bench/benchsupport.h"
#include "bench/firstpaint.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"

#include <QApplication>
#include <QMdiArea>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace mirvane;

// Starts the program and runs its events until the first board window has
// been painted on the screen; *error says why not.
std::unique_ptr<CScribbleApp> startUp(const QStringList& arguments, const char** error)
{
    auto app = std::make_unique<CScribbleApp>();
    if (!app->initInstance(QStringList{QStringLiteral("--no-splash")} + arguments)) {
        *error = "start-up failed";
        return app;
    }
    const QList<QMdiSubWindow*> windows = app->mainFrame()->mdiArea().subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) {
        *error = "no board window";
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
        const char* error = nullptr;
        std::unique_ptr<CScribbleApp> app = startUp(arguments, &error);
        if (error)
            state.SkipWithError(error);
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
    if (argc == 2 && std::strcmp(argv[1], "--first-paint") == 0) {
        const char* error = nullptr;
        const std::unique_ptr<mirvane::CScribbleApp> app = startUp({}, &error);
        if (error) {
            std::fprintf(stderr, "startup_bench: %s\n", error);
            return 1;
        }
        mirvane::bench::reportFirstPaint();
        if (mirvane::CMainFrame* main = app->mainFrame())
            for (mirvane::LectureDocument* d : main->documents().documents())
                d->setModified(false);
        return 0;
    }
    return mirvane::bench::runBenchmarks(argc, argv);
}
