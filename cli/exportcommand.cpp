#include "cli/commands.h"
#include "cli/openlecture.h"
#include "cli/optionvalues.h"
#include "export/exportlimits.h"
#include "export/startexport.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace mirvane::cli {

namespace {

constexpr int BAR_WIDTH = 40;
constexpr int MAX_VIDEO_SIDE = 8192;
constexpr int MAX_JOBS = 256;

void drawBar(int percent)
{
    const int filled = percent * BAR_WIDTH / 100;
    std::fprintf(stderr, "\rexporting [%.*s%*s] %3d%%", filled, "########################################",
                 BAR_WIDTH - filled, "", percent);
    std::fflush(stderr);
}

QString formatList()
{
    QStringList names;
    for (const ExportFormatInfo& info : exportFormats())
        names << QString::fromLatin1(info.option);
    return names.join(QLatin1Char('|'));
}

}  // namespace

int runExport(const QStringList& args)
{
    QStringList files;
    std::optional<ExportFormat> format;
    ExportOptions options;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--format") || a == QLatin1String("--size") || a == QLatin1String("--jobs")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(a));
            const QString value = args[++i];
            if (a == QLatin1String("--format")) {
                format = exportFormatForOption(value);
                if (!format)
                    return usageError(QStringLiteral("--format takes %1, not '%2'").arg(formatList(), value));
            } else if (a == QLatin1String("--size")) {
                if (!parseSize(value, MAX_VIDEO_SIDE, &options.videoSize))
                    return usageError(QStringLiteral("--size takes WxH, each from 1 to %1, not '%2'")
                                          .arg(MAX_VIDEO_SIDE)
                                          .arg(value));
            } else if (!parseInt(value, &options.jobs) || options.jobs < 1 || options.jobs > MAX_JOBS) {
                return usageError(QStringLiteral("--jobs takes a number from 1 to %1, not '%2'").arg(MAX_JOBS).arg(value));
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            files << a;
        }
    }
    if (files.size() != 2)
        return usageError(QStringLiteral("export takes a lecture file and an output file"));
    const QString& input = files[0];
    const QString& output = files[1];
    // The export would replace the lecture it is made from.
    if (QFileInfo::exists(output) && QFileInfo(output).canonicalFilePath() == QFileInfo(input).canonicalFilePath())
        return usageError(QStringLiteral("will not write the export over the lecture %1").arg(input));
    if (!format)
        format = exportFormatForPath(output);
    if (!format)
        return usageError(
            QStringLiteral("cannot tell the format from the name %1: end it in .%2 or give --format %3")
                .arg(output, QString::fromLatin1(exportFormats().front().option), formatList()));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    // A movie too long for the format is refused before the sound is read:
    // the lengths alone decide it.
    if (!openLecture(doc, input, SoundReading::LengthsOnly))
        return EXIT_BAD_INPUT;
    if (*format == ExportFormat::Swf) {
        if (const QString problem = exportLimitProblem(doc); !problem.isEmpty()) {
            printError(problem);
            return EXIT_BAD_INPUT;
        }
    }
    if (!loadSound(doc))
        return EXIT_BAD_INPUT;
    QString error;
    std::unique_ptr<ExportJob> job = startExportJob(doc, output, *format, options, &error);
    if (!job) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    doc.transportState = DOCSTATE_EXPORT;
    const bool terminal = isatty(STDERR_FILENO);
    int shown = -1;
    for (bool running = true; running;) {
        running = job->step();
        const int percent = running ? job->progress().percent() : 100;
        if (terminal && percent != shown) {
            drawBar(percent);
            shown = percent;
        }
    }
    if (terminal)
        std::fputc('\n', stderr);
    error = job->takeError();
    if (!error.isEmpty()) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
