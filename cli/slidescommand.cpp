#include "cli/commands.h"
#include "model/headlesshost.h"
#include "model/nativepath.h"
#include "model/scribbledoc.h"
#include "slides/slideimport.h"

#include <QFile>

namespace mirvane::cli {

namespace {

// The password file's first line; a password may hold spaces but not a line break.
bool readPassword(const QString& path, QByteArray* password, QString* error)
{
    QFile file;
    if (!openForReading(file, path, error))
        return false;
    QByteArray text = file.read(64 * 1024);
    if (const qsizetype end = text.indexOf('\n'); end >= 0)
        text.truncate(end);
    if (text.endsWith('\r'))
        text.chop(1);
    *password = text;
    return true;
}

}  // namespace

int runSlides(const QStringList& args)
{
    QStringList files;
    QString pageText;
    QString passwordFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--pages") || a == QLatin1String("--password-file")) {
            if (i + 1 >= args.size())
                return usageError(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("--pages") ? pageText : passwordFile) = args[++i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else {
            files.append(a);
        }
    }
    if (files.size() < 2)
        return usageError(QStringLiteral("slides takes a PDF or pictures, and an output file"));
    const QString out = files.takeLast();

    std::vector<int> pages;
    if (!pageText.isNull()) {
        QString error;
        pages = parsePageList(pageText, &error);
        if (pages.empty())
            return usageError(QStringLiteral("--pages: %1").arg(error));
    }
    QByteArray password;
    if (!passwordFile.isNull()) {
        QString error;
        if (!readPassword(passwordFile, &password, &error)) {
            printError(error);
            return EXIT_BAD_INPUT;
        }
    }

    SlideError error;
    std::unique_ptr<SlideDeck> deck =
        files.size() == 1 ? SlideDeck::open(files[0], password, &error) : SlideDeck::openPictures(files, &error);
    if (!deck) {
        printError(error.message);
        return EXIT_BAD_INPUT;
    }
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    SlideImport import(std::move(deck), std::move(pages));
    if (!import.check(doc, &error, true)) {
        printError(error.message);
        return EXIT_BAD_INPUT;
    }
    while (!import.finished())
        if (!import.step(&error)) {
            printError(error.message);
            return EXIT_BAD_INPUT;
        }
    if (!import.insertInto(doc, -1, &error)) {
        printError(error.message);
        return EXIT_BAD_INPUT;
    }
    QString saveError;
    if (!doc.onSaveDocument(out, &saveError)) {
        printError(saveError);
        return EXIT_BAD_INPUT;
    }
    return EXIT_OK;
}

}  // namespace mirvane::cli
