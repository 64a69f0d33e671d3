#pragma once

// The program's modal questions answered by the test: what was asked is
// kept, the answers are set beforehand.

#include "app/prompts.h"

#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTimer>

namespace mirvane::test {

class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts() { setPrompts(this); }
    ~ScriptedPrompts() override { setPrompts(nullptr); }

    void message(QWidget*, const QString& text, const QString& caption) override
    {
        messages.append(caption + QLatin1Char('|') + text);
    }
    void warning(QWidget* parent, const QString& text, const QString& caption) override
    {
        warningParents.append(parent);
        message(parent, text, caption);
    }
    void error(QWidget* parent, const QString& text, const QString& caption) override
    {
        errors.append(caption + QLatin1Char('|') + text);
        message(parent, text, caption);
    }
    SaveAnswer askSaveChanges(QWidget*, const QString& question, const QString&) override
    {
        questions.append(question);
        return saveChanges;
    }
    bool askYesNo(QWidget*, const QString& question, const QString& caption) override
    {
        yesNoQuestions.append(caption + QLatin1Char('|') + question);
        return yes;
    }
    bool askYesNoDefaultYes(QWidget*, const QString& question, const QString& caption) override
    {
        yesFirstQuestions.append(caption + QLatin1Char('|') + question);
        // One answer per question, in order; No once the list runs out.
        return !yesFirstAnswers.isEmpty() && yesFirstAnswers.takeFirst();
    }
    QString openFileName(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        openCaptions.append(caption);
        openFolders.append(folder);
        openFilters.append(filter);
        return openAnswer;
    }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& folder, const QString& filter) override
    {
        openCaptions.append(caption);
        openFolders.append(folder);
        openFilters.append(filter);
        return openAnswers;
    }
    std::optional<QString> askPassword(QWidget*, const QString& label, const QString& caption) override
    {
        passwordQuestions.append(caption + QLatin1Char('|') + label);
        // One answer per question, in order; Cancel once the list runs out.
        if (passwords.isEmpty())
            return std::nullopt;
        return passwords.takeFirst();
    }
    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& proposedName,
                         const QString&, const QString& filter) override
    {
        saveCaptions.append(caption);
        saveFolders.append(folder);
        saveProposals.append(proposedName);
        saveFilters.append(filter);
        if (saveDialogMs > 0) {
            // A real modal window with the keyboard, as the file dialog is.
            QDialog dialog(parent);
            auto* name = new QLineEdit(&dialog);
            dialog.show();
            name->setFocus();
            QTimer::singleShot(saveDialogMs, &dialog, &QDialog::accept);
            dialog.exec();
        }
        return saveAnswer;
    }
    QString existingFolder(QWidget*, const QString& caption, const QString& startFolder) override
    {
        folderCaptions.append(caption);
        folderStarts.append(startFolder);
        return folderAnswer;
    }

    QStringList messages;  // "caption|text", warnings and errors too
    QStringList errors;    // "caption|text" of the boxes with the error sign
    QList<QWidget*> warningParents;
    QStringList questions;
    QStringList yesNoQuestions;  // "caption|question"
    QStringList yesFirstQuestions;  // "caption|question"
    QList<bool> yesFirstAnswers;
    QStringList openCaptions;
    QStringList openFolders;
    QStringList openFilters;
    QStringList saveCaptions;
    QStringList saveFolders;
    QStringList saveProposals;
    QStringList saveFilters;
    SaveAnswer saveChanges = SaveAnswer::Cancel;
    bool yes = false;  // as the box's default button
    QString openAnswer;  // empty: the dialog is cancelled
    QStringList openAnswers;  // the same for a dialog of several files
    QStringList passwordQuestions;  // "caption|label"
    QStringList passwords;
    QString saveAnswer;
    int saveDialogMs = 0;  // more than 0: the save's dialog is open that long
    QStringList folderCaptions;
    QStringList folderStarts;
    QString folderAnswer;  // empty: the folder dialog is cancelled
};

}  // namespace mirvane::test
