#include "model/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace mirvane {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("UserMessage", text);
}

// Whole sentences, not a verb put into one, so that each can be translated.
QString failureText(Failed what)
{
    switch (what) {
    case Failed::Open:
        return tr("Could not open %1: %2.");
    case Failed::Save:
        return tr("Could not save %1: %2.");
    case Failed::Write:
        return tr("Could not write %1: %2.");
    case Failed::Import:
        return tr("Could not import %1: %2.");
    case Failed::Export:
        return tr("Could not export %1: %2.");
    case Failed::MakeFolder:
        return tr("Could not make the folder %1: %2.");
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
    return failureText(what).arg(shownName(path), why);
}

QString exportedMessage(const QString& path)
{
    return tr("Exported %1.").arg(shownName(path));
}

QString boardImagesWrittenMessage(int images, const QString& handoutPath, const QString& folder)
{
    return tr("%1 board images and %2 written to %3.")
        .arg(images)
        .arg(shownName(handoutPath), QDir::toNativeSeparators(folder));
}

}  // namespace mirvane
