#include "cli/commands.h"
#include "model/headlesshost.h"
#include "model/journal/journalrecovery.h"
#include "model/scribbledoc.h"

#include <cstdio>

namespace mirvane::cli {

int runRecover(const QStringList& args)
{
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--")))
        return usageError(QStringLiteral("recover takes a journal and an output file"));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    RecoverySummary summary;
    QString error;
    if (!recoverJournal(args[0], doc, &summary, &error)) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    if (!summary.message.isEmpty())
        printError(summary.message);
    if (!doc.onSaveDocument(args[1], &error)) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    std::printf("recovered '%s': %d board%s, %d frames of sound, %d drawing action%s\n",
                summary.title.toLocal8Bit().constData(), summary.boards, summary.boards == 1 ? "" : "s",
                summary.soundFrames, summary.drawingActions, summary.drawingActions == 1 ? "" : "s");
    return EXIT_OK;
}

}  // namespace mirvane::cli
