#include "app/scribble.h"

#include "audio/wavebackend.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    {
        // Answered before any window, so they work without a display too.
        QStringList early;
        for (int i = 1; i < argc; ++i)
            early.append(QString::fromLocal8Bit(argv[i]));
        const mirvane::CScribbleApp::CommandLine line = mirvane::CScribbleApp::parseCommandLine(early);
        if (line.help || line.version) {
            const QString text =
                line.help ? mirvane::CScribbleApp::usageText() : mirvane::CScribbleApp::versionText();
            std::fputs(text.toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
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
    // Qt has taken its own options by now: what is left and unknown is a mistake.
    if (const QString unknown = mirvane::CScribbleApp::parseCommandLine(arguments).unknownOption; !unknown.isEmpty()) {
        std::fprintf(stderr, "mirvane: unknown option '%s'\n%s", unknown.toLocal8Bit().constData(),
                     mirvane::CScribbleApp::usageText().toLocal8Bit().constData());
        return 1;
    }
    if (!scribble.initInstance(arguments))
        return 2;
    return app.exec();
}
