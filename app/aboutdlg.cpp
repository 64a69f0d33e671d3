#include "app/aboutdlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace mirvane {

namespace {

QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(tr("About Mirvane"));

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CAboutDlg::accept);

    auto* layout = new QGridLayout(this);
    const QString version = tr("Mirvane Version %1").arg(QStringLiteral(MIRVANE_VERSION));
    layout->addWidget(plainLabel(version, QStringLiteral("versionLabel"), this), 0, 0);
    layout->addWidget(
        plainLabel(tr("Copyright (C) the Mirvane developers"), QStringLiteral("noticeLabel"), this), 1,
        0);
    layout->addWidget(ok, 0, 1, 2, 1, Qt::AlignTop);
    layout->addWidget(plainLabel(tr("MP3 audio encoding by the LAME encoding engine\n"
                                                "(https://lame.sourceforge.io)"),
                                 QStringLiteral("creditLabel"), this),
                      2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CAboutDlg::showModal(QWidget* parent)
{
    CAboutDlg dlg(parent);
    dlg.exec();
}

}  // namespace mirvane
