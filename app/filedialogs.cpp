/*
 * Chooses the folder a file dialog opens in and keeps it up to date as files are chosen. The three
 * ask functions take the same path: dialogFolder finds the start, prompts() shows the dialog, and
 * rememberDialogFolder stores the folder of a confirmed choice in QSettings. The stored value
 * therefore outlives the run.
 */
#include "app/filedialogs.h"

#include "app/prompts.h"
#include "model/applicationname.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace mirvane {

namespace {

const QString LAST_FOLDER = QStringLiteral("Settings/Last Folder");

}  // namespace

QString dialogFolder(const QString& lecturePath)
{
    // A lecture's folder may have been deleted or unmounted since it was saved, so it counts only
    // while it is a directory. Otherwise the search goes on to the remembered folder, then the
    // documents folder, then home.
    if (!lecturePath.isEmpty()) {
        const QString folder = QFileInfo(lecturePath).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString last = QSettings(APPLICATION_NAME, APPLICATION_NAME).value(LAST_FOLDER).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // Never the folder the program happened to be started from.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberDialogFolder(const QString& chosenFile)
{
    // A cancelled dialog gives an empty path, and the folder stored earlier stays.
    if (chosenFile.isEmpty())
        return;
    QSettings(APPLICATION_NAME, APPLICATION_NAME).setValue(LAST_FOLDER, QFileInfo(chosenFile).absolutePath());
}

QString askOpenFile(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& filter)
{
    const QString path = prompts().openFileName(parent, caption, dialogFolder(lecturePath), filter);
    rememberDialogFolder(path);
    return path;
}

QStringList askOpenFiles(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& filter)
{
    const QStringList paths = prompts().openFileNames(parent, caption, dialogFolder(lecturePath), filter);
    // constFirst needs a non-empty list, so a cancelled dialog must not reach it.
    if (!paths.isEmpty())
        rememberDialogFolder(paths.constFirst());
    return paths;
}

QString askSaveFile(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& proposedName,
                    const QString& defaultSuffix, const QString& filter)
{
    const QString path =
        prompts().saveFileName(parent, caption, dialogFolder(lecturePath), proposedName, defaultSuffix, filter);
    rememberDialogFolder(path);
    return path;
}

}  // namespace mirvane
