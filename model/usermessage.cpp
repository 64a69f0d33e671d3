/*
 * Builds the sentences shown to the user after a failure, a save or an export. A message function
 * takes a whole translated template and fills its numbered places, with the file's name shortened
 * by shownName. No state is kept between calls, and the finished text goes back to the caller.
 */
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirvane {

namespace {

// Whole sentences, not a verb put into one, so that each can be translated.
QString failureText(Failed what)
{
    switch (what) {
    case Failed::Open:
        return QCoreApplication::translate("UserMessage", "Could not open %1: %2.");
    case Failed::Save:
        return QCoreApplication::translate("UserMessage", "Could not save %1: %2.");
    case Failed::Write:
        return QCoreApplication::translate("UserMessage", "Could not write %1: %2.");
    case Failed::Import:
        return QCoreApplication::translate("UserMessage", "Could not import %1: %2.");
    case Failed::Export:
        return QCoreApplication::translate("UserMessage", "Could not export %1: %2.");
    case Failed::MakeFolder:
        return QCoreApplication::translate("UserMessage", "Could not make the folder %1: %2.");
    }
    return {};
}

}  // namespace

QString shownName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? QDir::toNativeSeparators(path) : name;
}

QString couldNot(Failed what, const QString& path, const QString& reason)
{
    QString why = reason;
    // A reason that is a sentence of its own brings its full stop.
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // Both texts go in with one arg call, which replaces %1 and %2 in a single pass: a file named
    // a%2.txt keeps its name instead of taking the reason into it.
    return failureText(what).arg(shownName(path), why);
}

QString exportedMessage(const QString& path)
{
    return QCoreApplication::translate("UserMessage", "Exported %1.").arg(shownName(path));
}

QString savedMessage(const QString& path)
{
    return QCoreApplication::translate("UserMessage", "%1 saved.").arg(shownName(path));
}

QString boardImagesWrittenMessage(int images, const QString& handoutPath, const QString& folder)
{
    // The number fills %1 first; the two texts then take %2 and %3 together, so a %3 in the
    // handout's name stays as it is.
    return QCoreApplication::translate("UserMessage", "%1 board images and %2 written to %3.")
        .arg(images)
        .arg(shownName(handoutPath), QDir::toNativeSeparators(folder));
}

}  // namespace mirvane
