#include "app/prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace mirvane {

namespace {

class DialogPrompts : public Prompts {
public:
    void message(QWidget* parent, const QString& text, const QString& caption) override
    {
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
    }

    void warning(QWidget* parent, const QString& text, const QString& caption) override
    {
        QMessageBox::warning(parent, caption, text, QMessageBox::Ok);
    }

    void error(QWidget* parent, const QString& text, const QString& caption) override
    {
        QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
    }

    SaveAnswer askSaveChanges(QWidget* parent, const QString& question, const QString& caption) override
    {
        const auto answer = QMessageBox::question(parent, caption, question,
                                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                                 QMessageBox::Yes);
        if (answer == QMessageBox::Yes)
            return SaveAnswer::Save;
        if (answer == QMessageBox::No)
            return SaveAnswer::Discard;
        return SaveAnswer::Cancel;
    }

    bool askYesNo(QWidget* parent, const QString& question, const QString& caption) override
    {
        return QMessageBox::question(parent, caption, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }

    bool askYesNoDefaultYes(QWidget* parent, const QString& question, const QString& caption) override
    {
        return QMessageBox::question(parent, caption, question, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::Yes) == QMessageBox::Yes;
    }

    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override
    {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& folder,
                              const QString& filter) override
    {
        return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
    }

    std::optional<QString> askPassword(QWidget* parent, const QString& label, const QString& caption) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, caption, label, QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    }

    QString saveFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& proposedName,
                         const QString& defaultSuffix, const QString& filter) override
    {
        QFileDialog dialog(parent, caption, folder, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(defaultSuffix);
        if (!proposedName.isEmpty())
            dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return dialog.selectedFiles().constFirst();
    }

    QString existingFolder(QWidget* parent, const QString& caption, const QString& startFolder) override
    {
        return QFileDialog::getExistingDirectory(parent, caption, startFolder);
    }
};

DialogPrompts g_dialogs;
Prompts* g_prompts = &g_dialogs;

}  // namespace

Prompts& prompts()
{
    return *g_prompts;
}

void setPrompts(Prompts* replacement)
{
    g_prompts = replacement ? replacement : &g_dialogs;
}

}  // namespace mirvane
