#include "cli/commands.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

namespace mirvane::cli {

int runConvert(const QStringList& args)
{
    if (args.size() != 2 || args[0].startsWith(QLatin1String("--")) || args[1].startsWith(QLatin1String("--")))
        return usageError(QStringLiteral("convert takes an input and an output file"));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    QString error;
    if (!doc.onOpenDocument(args[0], &error) || !doc.onSaveDocument(args[1], &error)) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
