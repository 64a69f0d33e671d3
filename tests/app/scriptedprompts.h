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
    QString openFileName(QWidget*, const QString&, const QString& filter) override
    {
        openFilters.append(filter);
        return openAnswer;
    }
    QString saveFileName(QWidget* parent, const QString&, const QString& proposedName, const QString&,
                         const QString& filter) override
    {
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
    QString existingFolder(QWidget*, const QString&, const QString& startFolder) override
    {
        folderStarts.append(startFolder);
        return folderAnswer;
    }

    QStringList messages;  // "caption|text", warnings too
    QList<QWidget*> warningParents;
    QStringList questions;
    QStringList yesNoQuestions;  // "caption|question"
    QStringList yesFirstQuestions;  // "caption|question"
    QList<bool> yesFirstAnswers;
    QStringList openFilters;
    QStringList saveProposals;
    QStringList saveFilters;
    SaveAnswer saveChanges = SaveAnswer::Cancel;
    bool yes = false;  // as the box's default button
    QString openAnswer;  // empty: the dialog is cancelled
    QString saveAnswer;
    int saveDialogMs = 0;  // more than 0: the save's dialog is open that long
    QStringList folderStarts;
    QString folderAnswer;  // empty: the folder dialog is cancelled
};

}  // namespace mirvane::test
