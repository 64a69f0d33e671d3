#include "app/scribble.h"

#include "audio/wavebackend.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // A file size limit must fail the write, to be reported like a full disk, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any window: a mistyped backend is said at once, on the terminal.
    if (const std::string error = mirvane::defaultWaveBackendError(); !error.empty()) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    mirvane::CScribbleApp scribble;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!scribble.initInstance(arguments))
        return 2;
    return app.exec();
}
