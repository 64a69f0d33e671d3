#pragma once

// The modal questions the program asks: message boxes and file dialogs. The
// program uses Qt's dialogs; the GUI tests answer them with a script instead
// of a modal loop.

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace mirvane {

class Prompts {
public:
    enum class SaveAnswer { Save, Discard, Cancel };

    virtual ~Prompts() = default;
    // A box with an OK button and the information sign.
    virtual void message(QWidget* parent, const QString& text, const QString& caption) = 0;
    // The same with a warning sign: input that was refused.
    virtual void warning(QWidget* parent, const QString& text, const QString& caption) = 0;
    // The same with the error sign: something failed (a file, and why).
    virtual void error(QWidget* parent, const QString& text, const QString& caption) = 0;
    // "Save changes to …?" with Yes, No and Cancel.
    virtual SaveAnswer askSaveChanges(QWidget* parent, const QString& question, const QString& caption) = 0;
    // A question with Yes and No, No the default; true for Yes.
    virtual bool askYesNo(QWidget* parent, const QString& question, const QString& caption) = 0;
    // The same with Yes the default: keeping the lecturer's work is what
    // Return should do.
    virtual bool askYesNoDefaultYes(QWidget* parent, const QString& question, const QString& caption) = 0;
    // Empty when cancelled. Filters in Qt's "Name (*.ext);;Other (*.x)" form;
    // the dialog starts in folder.
    virtual QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
    // The same where several files may be chosen at once; empty when cancelled.
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                                      const QString& filter) = 0;
    // A line that shows no characters (a password), with OK and Cancel; empty
    // optional when cancelled.
    virtual std::optional<QString> askPassword(QWidget* parent, const QString& label, const QString& caption) = 0;
    // Asks before overwriting a file that exists; empty when cancelled. A
    // proposed name without a folder lies in folder.
    virtual QString saveFileName(QWidget* parent, const QString& caption, const QString& folder,
                                 const QString& proposedName, const QString& defaultSuffix,
                                 const QString& filter) = 0;
    // An existing folder, starting in startFolder; empty when cancelled.
    virtual QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) = 0;
};

// The process's prompts: Qt's dialogs unless a test installed others.
Prompts& prompts();
// Null brings back Qt's dialogs. The caller keeps ownership.
void setPrompts(Prompts* replacement);

}  // namespace mirvane
