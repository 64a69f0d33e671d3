#pragma once

// The program's file dialogs, each started where the lecturer is working: in
// the folder of the lecture in front, else in the last folder a dialog was
// confirmed in (kept in the user's settings for the next run).

#include <QString>
#include <QStringList>

class QWidget;

namespace mirvane {

// Where a dialog for the lecture saved at lecturePath (empty: never saved) starts.
QString dialogFolder(const QString& lecturePath);
// The folder of a file the lecturer chose or opened: the next dialog starts there.
void rememberDialogFolder(const QString& chosenFile);

// The prompts' open and save dialogs, started in dialogFolder(lecturePath);
// a confirmed choice is remembered. Empty when cancelled.
QString askOpenFile(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& filter);
QStringList askOpenFiles(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& filter);
QString askSaveFile(QWidget* parent, const QString& caption, const QString& lecturePath, const QString& proposedName,
                    const QString& defaultSuffix, const QString& filter);

}  // namespace mirvane
