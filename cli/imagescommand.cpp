#include "cli/commands.h"
#include "cli/openlecture.h"
#include "export/boardimages.h"
#include "model/headlesshost.h"
#include "model/nativepath.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace mirvane::cli {

int runImages(const QStringList& args)
{
    QString input;
    QString folder;
    QString pdf;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--pdf")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("--pdf needs a value"));
            pdf = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else if (input.isEmpty()) {
            input = a;
        } else if (folder.isEmpty()) {
            folder = a;
        } else {
            return usageError(QStringLiteral("images takes a lecture file and an output folder"));
        }
    }
    if (folder.isEmpty())
        return usageError(QStringLiteral("images needs a lecture file and an output folder"));
    // The handout would replace the lecture it is made from.
    if (!pdf.isEmpty() && QFileInfo::exists(pdf)
        && QFileInfo(pdf).canonicalFilePath() == QFileInfo(input).canonicalFilePath())
        return usageError(QStringLiteral("will not write the handout over the lecture %1").arg(input));

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    if (!openLecture(doc, input, SoundReading::LengthsOnly))
        return EXIT_BAD_INPUT;
    // As mkdir -p: a folder named for the first time is made.
    if (QString why; !exists(folder) && !makeFolders(folder, &why)) {
        printError(couldNot(Failed::MakeFolder, folder, why));
        return EXIT_BAD_INPUT;
    }
    QStringList written;
    QString error;
    const bool ok = writeAllBoardImages(doc, folder, pdf, &written, &error);
    for (const QString& path : written)
        std::printf("%s\n", nativeFileName(QDir::toNativeSeparators(path)).constData());
    if (!ok) {
        printError(error);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
