#include "cli/commands.h"
#include "cli/openlecture.h"
#include "export/animation.h"
#include "export/exportdriver.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <QFileInfo>

#include <cstdio>

#include <unistd.h>

namespace mirvane::cli {

namespace {

constexpr int BAR_WIDTH = 40;

void drawBar(int percent)
{
    const int filled = percent * BAR_WIDTH / 100;
    std::fprintf(stderr, "\rexporting [%.*s%*s] %3d%%", filled, "########################################",
                 BAR_WIDTH - filled, "", percent);
    std::fflush(stderr);
}

}  // namespace

int runExport(const QStringList& options)
{
    QStringList args = options;
    // --jobs N: threads for the sound, 1 for one encoder on this thread; every core by default.
    if (const qsizetype at = args.indexOf(QStringLiteral("--jobs")); at >= 0) {
        bool ok = false;
        const int jobs = at + 1 < args.size() ? args[at + 1].toInt(&ok) : 0;
        if (!ok || jobs < 1 || jobs > 256)
            return usageError(QStringLiteral("--jobs takes a number from 1 to 256"));
        animation::_anim_jobs = jobs;
        args.remove(at, 2);
    }
    for (const QString& a : args)
        if (a.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
    if (args.size() != 2)
        return usageError(QStringLiteral("export takes a lecture file and an output file"));
    const QString& input = args[0];
    const QString& output = args[1];
    // The movie would replace the lecture it is made from.
    if (QFileInfo::exists(output) && QFileInfo(output).canonicalFilePath() == QFileInfo(input).canonicalFilePath())
        return usageError(QStringLiteral("will not write the movie over the lecture %1").arg(input));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (!openLecture(doc, input))
        return EXIT_BAD_INPUT;
    QString error;
    if (!startExport(doc, output, EXPORT_SWF, &error)) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    doc.transportState = DOCSTATE_EXPORT;
    const bool terminal = isatty(STDERR_FILENO);
    // The movie spends one frame more on each board but the last than the controller counts.
    const int frames = animation::_anim_total + doc.boardCount - 1;
    int shown = -1;
    while (animation::_anim_active) {
        exportStep(doc);
        const int percent = animation::_anim_active ? animation::_anim_frame * 100 / frames : 100;
        if (terminal && percent != shown) {
            drawBar(percent);
            shown = percent;
        }
    }
    if (terminal)
        std::fputc('\n', stderr);
    error = takeExportError();
    if (!error.isEmpty()) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
