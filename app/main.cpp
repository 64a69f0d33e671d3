#include "app/scribble.h"
#include "app/translations.h"

#include "audio/wavebackend.h"
#include "model/nativepath.h"

#include <QApplication>
#include <QLocale>

#include <csignal>
#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // From the bytes the system gave: QApplication::arguments() loses a file
    // name that is not UTF-8. Qt's own options are passed over, so the line is
    // checked before any window, and answers without a display too.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(mirvane::fileNameFromNative(argv[i]));
    const mirvane::CScribbleApp::CommandLine line = mirvane::CScribbleApp::parseCommandLine(arguments);
    if (line.help || line.version) {
        const QString text = line.help ? mirvane::CScribbleApp::usageText() : mirvane::CScribbleApp::versionText();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!line.unknownOption.isEmpty()) {
        std::fprintf(stderr, "mirvane: unknown option '%s'\n%s", line.unknownOption.toLocal8Bit().constData(),
                     mirvane::CScribbleApp::usageText().toLocal8Bit().constData());
        return 1;
    }
    // A file size limit must fail the write, to be reported like a full disk, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any window: a mistyped backend is said at once, on the terminal.
    if (const std::string error = mirvane::defaultWaveBackendError(); !error.empty()) {
        std::fprintf(stderr, "mirvane: %s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // The command line above stays English; the windows speak the user's language.
    mirvane::installTranslations(app, QLocale());
    mirvane::CScribbleApp scribble;
    if (!scribble.initInstance(arguments))
        return 2;
    return app.exec();
}
