#include "app/circleinfodlg.h"

#include "app/dataexchange.h"

#include <QCoreApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirvane {

namespace {

constexpr int MIN_RADIUS = 1;
constexpr int MAX_RADIUS = 1000;

}  // namespace

CCircleInfoDlg::CCircleInfoDlg(QWidget* parent)
    : PropertyDialog(parent), widthGroup_(new QButtonGroup(this)), radiusGroup_(new QButtonGroup(this))
{
    setWindowTitle(tr("Circle Properties"));

    auto* radiusBox = new QGroupBox(tr("Radius"), this);
    auto* click = addRadio(*radiusGroup_, tr("&Click to Determine"), QStringLiteral("clickRadio"));
    auto* fixed = addRadio(*radiusGroup_, tr("&Fixed: "), QStringLiteral("fixedRadio"));
    radiusEdit_ = addIntegerEdit(QStringLiteral("radiusEdit"));
    auto* fixedRow = new QHBoxLayout;
    fixedRow->addWidget(fixed);
    fixedRow->addWidget(radiusEdit_);
    fixedRow->addStretch();
    auto* radiusLayout = new QVBoxLayout(radiusBox);
    radiusLayout->addWidget(click);
    radiusLayout->addLayout(fixedRow);

    auto* widthBox = new QGroupBox(tr("Width"), this);
    auto* thin = addRadio(*widthGroup_, tr("Thi&n"), QStringLiteral("thinRadio"));
    auto* thick = addRadio(*widthGroup_, tr("Thic&k"), QStringLiteral("thickRadio"));
    auto* widthLayout = new QVBoxLayout(widthBox);
    widthLayout->addWidget(thin);
    widthLayout->addWidget(thick);

    QDialogButtonBox* buttons = makeButtons(Qt::Vertical);

    auto* layout = new QGridLayout(this);
    layout->addWidget(radiusBox, 0, 0);
    layout->addWidget(buttons, 0, 1, 2, 1, Qt::AlignTop);
    layout->addWidget(widthBox, 1, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chainTabOrder({click, fixed, radiusEdit_, thin, thick, buttons->button(QDialogButtonBox::Ok),
                   buttons->button(QDialogButtonBox::Cancel)});
}

bool CCircleInfoDlg::exchange(DataExchange& dx)
{
    dx.radio(*widthGroup_, width);
    if (!dx.integer(*radiusEdit_, radius, MIN_RADIUS, MAX_RADIUS))
        return false;
    dx.radio(*radiusGroup_, radiusMode);
    return true;
}

DialogResult<CircleOptions> CCircleInfoDlg::ask(QWidget* parent, const CircleOptions& last)
{
    CCircleInfoDlg dlg(parent);
    dlg.radiusMode = last.radiusMode;
    dlg.radius = last.fixedRadius;
    dlg.width = last.width;
    const bool accepted = dlg.exec() == QDialog::Accepted;
    return {accepted, CircleOptions{dlg.radiusMode, dlg.radius, dlg.width}};
}

}  // namespace mirvane
