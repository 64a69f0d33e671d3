#include "audio/wavebackend.h"
#include "cli/commands.h"
#include "cli/helptext.h"
#include "model/nativepath.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <new>
#include <string>

namespace mirvane::cli {

void printError(const QString& message)
{
    // A file name that is not UTF-8 is shown as its own bytes.
    std::fprintf(stderr, "mirvane-cli: %s\n", nativeFileName(message).constData());
}

int usageError(const QString& message)
{
    printError(message);
    std::fputs(usageText().toLocal8Bit().constData(), stderr);
    return EXIT_USAGE;
}

}  // namespace mirvane::cli

namespace {

bool asksForHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

int printText(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
    return mirvane::cli::EXIT_OK;
}

int runCommand(const QString& command, const QStringList& args)
{
    using namespace mirvane::cli;
    if (command == QLatin1String("info"))
        return runInfo(args);
    if (command == QLatin1String("convert"))
        return runConvert(args);
    if (command == QLatin1String("render"))
        return runRender(args);
    if (command == QLatin1String("export"))
        return runExport(args);
    if (command == QLatin1String("images"))
        return runImages(args);
    if (command == QLatin1String("slides"))
        return runSlides(args);
    if (command == QLatin1String("record"))
        return runRecord(args);
    if (command == QLatin1String("play"))
        return runPlay(args);
    if (command == QLatin1String("recover"))
        return runRecover(args);
    return usageError(QStringLiteral("unknown command '%1'").arg(command));
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit must fail the write, to be reported like a full disk, not end the process.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    // A mistyped backend is said at once, not found out at the first sound.
    if (const std::string error = mirvane::defaultWaveBackendError(); !error.empty()) {
        mirvane::cli::printError(QString::fromStdString(error));
        return mirvane::cli::EXIT_USAGE;
    }
    // From the bytes the system gave: QCoreApplication::arguments() loses a
    // file name that is not UTF-8.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(mirvane::fileNameFromNative(argv[i]));
    if (args.isEmpty())
        return mirvane::cli::usageError(QStringLiteral("no command given"));
    const QString command = args.takeFirst();
    if (asksForHelp(command))
        return printText(mirvane::cli::helpText());
    if (command == QLatin1String("--version"))
        return printText(mirvane::cli::versionText());
    // Asked anywhere among a command's options, as the other options may still be half typed.
    if (const QString help = mirvane::cli::commandHelpText(command);
        !help.isEmpty() && std::any_of(args.cbegin(), args.cend(), asksForHelp))
        return printText(help);
    try {
        return runCommand(command, args);
    } catch (const std::bad_alloc&) {
        mirvane::cli::printError(QStringLiteral("not enough memory to %1").arg(command));
        return mirvane::cli::EXIT_BAD_INPUT;
    }
}
