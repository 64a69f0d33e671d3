/*
 * Lets the user edit a set of grid options in a modal dialog. ask copies the last options into the
 * public members, runs the dialog and builds the result from those members again. The widgets are
 * tied to the members in exchange alone, which also holds the permitted ranges. A new field
 * therefore needs a widget in the constructor, a line in exchange and a copy each way in ask.
 */
#include "app/gridinfodlg.h"

#include "app/dataexchange.h"

#include <QCoreApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirvane {

namespace {

constexpr int MIN_CELLS = 1;
constexpr int MAX_CELLS = 20;
constexpr int MIN_LATTICE_RADIUS = 1;
constexpr int MAX_LATTICE_RADIUS = 500;

}  // namespace

CGridInfoDlg::CGridInfoDlg(QWidget* parent) : PropertyDialog(parent), typeGroup_(new QButtonGroup(this))
{
    setWindowTitle(tr("Grid Properties"));

    auto* dimensionsBox = new QGroupBox(tr("Dimensions"), this);
    auto* verticalLabel = new QLabel(tr("&Vertical Cells:"), this);
    verticalEdit_ = addIntegerEdit(QStringLiteral("verticalCellsEdit"));
    // The buddy makes the label's mnemonic, Alt+V here, move the focus to the edit field.
    verticalLabel->setBuddy(verticalEdit_);
    auto* horizontalLabel = new QLabel(tr("&Horizontal Cells:"), this);
    horizontalEdit_ = addIntegerEdit(QStringLiteral("horizontalCellsEdit"));
    horizontalLabel->setBuddy(horizontalEdit_);
    auto* dimensionsLayout = new QGridLayout(dimensionsBox);
    dimensionsLayout->addWidget(verticalLabel, 0, 0);
    dimensionsLayout->addWidget(verticalEdit_, 0, 1);
    dimensionsLayout->addWidget(horizontalLabel, 1, 0);
    dimensionsLayout->addWidget(horizontalEdit_, 1, 1);

    auto* typeBox = new QGroupBox(tr("Type"), this);
    // Grid is added before lattice, in the order of gridType's values 0 and 1. Keep the two in
    // step.
    auto* grid = addRadio(*typeGroup_, tr("&Grid"), QStringLiteral("gridRadio"));
    auto* lattice = addRadio(*typeGroup_, tr("&Lattice w/radius:"), QStringLiteral("latticeRadio"));
    latticeRadiusEdit_ = addIntegerEdit(QStringLiteral("latticeRadiusEdit"));
    auto* typeLayout = new QGridLayout(typeBox);
    typeLayout->addWidget(grid, 0, 0);
    typeLayout->addWidget(lattice, 1, 0);
    typeLayout->addWidget(latticeRadiusEdit_, 1, 1);

    QDialogButtonBox* buttons = makeButtons(Qt::Horizontal);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dimensionsBox);
    layout->addWidget(typeBox);
    layout->addWidget(buttons);
    // The dialog stays at its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    chainTabOrder({verticalEdit_, horizontalEdit_, grid, lattice, latticeRadiusEdit_,
                   buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)});
}

bool CGridInfoDlg::exchange(DataExchange& dx)
{
    // A false return ends the exchange at once, so the fields after it are not exchanged. The
    // horizontal count goes first, although the vertical one stands above it in the dialog.
    if (!dx.integer(*horizontalEdit_, horizontalCells, MIN_CELLS, MAX_CELLS))
        return false;
    if (!dx.integer(*verticalEdit_, verticalCells, MIN_CELLS, MAX_CELLS))
        return false;
    dx.radio(*typeGroup_, gridType);
    // The radius is exchanged whichever type is chosen, so its range of 1 to 500 applies to a
    // plain grid too.
    return dx.integer(*latticeRadiusEdit_, latticeRadius, MIN_LATTICE_RADIUS, MAX_LATTICE_RADIUS);
}

DialogResult<GridOptions> CGridInfoDlg::ask(QWidget* parent, const GridOptions& last)
{
    CGridInfoDlg dlg(parent);
    dlg.verticalCells = last.verticalCells;
    dlg.horizontalCells = last.horizontalCells;
    dlg.gridType = last.type;
    dlg.latticeRadius = last.latticeRadius;
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // The values come back after a cancel as well, so callers must look at accepted first. The
    // braces fill GridOptions by position, and swapping the two cell counts would still compile.
    return {accepted, GridOptions{dlg.verticalCells, dlg.horizontalCells, dlg.gridType, dlg.latticeRadius}};
}

}  // namespace mirvane
