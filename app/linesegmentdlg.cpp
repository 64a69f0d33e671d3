/*
 * Lets the user choose how line segments are drawn, through four independent sets of radio buttons
 * in a modal dialog. ask loads the last options into the dialog's members, runs it and returns the
 * members with the accepted flag. exchange links each member to its button group. Adding a choice
 * touches the constructor's buttons, layout and tab order, while adding a whole set also needs a
 * line in exchange and a copy each way in ask.
 */
#include "app/linesegmentdlg.h"

#include "app/dataexchange.h"

#include <QCoreApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mirvane {

// Each set has its own button group, so a choice in one leaves the others alone. The groups are
// children of the dialog and are deleted with it.
CLineSegmentDlg::CLineSegmentDlg(QWidget* parent)
    : PropertyDialog(parent),
      typeGroup_(new QButtonGroup(this)),
      arrowheadsGroup_(new QButtonGroup(this)),
      alignmentGroup_(new QButtonGroup(this)),
      widthGroup_(new QButtonGroup(this))
{
    setWindowTitle(tr("Line Segment Properties"));

    auto* typeBox = new QGroupBox(tr("Type"), this);
    // The mnemonics of all four sets share one dialog and must stay distinct: I, S, C, then O, D,
    // T, then A, V, H, then N, K. That is why "Thin" uses its n, as T belongs to "Two Directions".
    // With a duplicate, Alt and the letter would no longer pick a single button.
    auto* individual = addRadio(*typeGroup_, tr("&Individual Line Segments"),
                                QStringLiteral("individualRadio"));
    auto* connected = addRadio(*typeGroup_, tr("&Series of Connected Line Segments"),
                               QStringLiteral("connectedRadio"));
    auto* closed = addRadio(*typeGroup_, tr("&Closed Series of Line Segments"),
                            QStringLiteral("closedRadio"));
    auto* typeLayout = new QVBoxLayout(typeBox);
    typeLayout->addWidget(individual);
    typeLayout->addWidget(connected);
    typeLayout->addWidget(closed);

    auto* arrowheadsBox = new QGroupBox(tr("Arrowheads"), this);
    auto* none = addRadio(*arrowheadsGroup_, tr("N&one"), QStringLiteral("noArrowheadsRadio"));
    auto* oneDirection =
        addRadio(*arrowheadsGroup_, tr("One &Direction"), QStringLiteral("oneDirectionRadio"));
    auto* twoDirections =
        addRadio(*arrowheadsGroup_, tr("&Two Directions"), QStringLiteral("twoDirectionsRadio"));
    auto* arrowheadsLayout = new QVBoxLayout(arrowheadsBox);
    arrowheadsLayout->addWidget(none);
    arrowheadsLayout->addWidget(oneDirection);
    arrowheadsLayout->addWidget(twoDirections);

    auto* alignmentBox = new QGroupBox(tr("Alignment"), this);
    auto* arbitrary = addRadio(*alignmentGroup_, tr("&Arbitrary"), QStringLiteral("arbitraryRadio"));
    auto* vertical = addRadio(*alignmentGroup_, tr("&Vertical"), QStringLiteral("verticalRadio"));
    auto* horizontal = addRadio(*alignmentGroup_, tr("&Horizontal"), QStringLiteral("horizontalRadio"));
    auto* alignmentLayout = new QVBoxLayout(alignmentBox);
    alignmentLayout->addWidget(arbitrary);
    alignmentLayout->addWidget(vertical);
    alignmentLayout->addWidget(horizontal);

    auto* widthBox = new QGroupBox(tr("Width"), this);
    auto* thin = addRadio(*widthGroup_, tr("Thi&n"), QStringLiteral("thinRadio"));
    auto* thick = addRadio(*widthGroup_, tr("Thic&k"), QStringLiteral("thickRadio"));
    auto* widthLayout = new QVBoxLayout(widthBox);
    widthLayout->addWidget(thin);
    widthLayout->addWidget(thick);
    // This set has two buttons where its neighbours in the row have three; the stretch takes up
    // the spare height below them and keeps them at the top.
    widthLayout->addStretch();

    QDialogButtonBox* buttons = makeButtons(Qt::Vertical);

    auto* layout = new QGridLayout(this);
    // The type box spans the first two of three columns, which leaves the third for the buttons,
    // above the width box.
    layout->addWidget(typeBox, 0, 0, 1, 2);
    layout->addWidget(buttons, 0, 2);
    layout->addWidget(arrowheadsBox, 1, 0);
    layout->addWidget(alignmentBox, 1, 1);
    layout->addWidget(widthBox, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes through the sets in reading order and reaches OK and Cancel last, although the
    // buttons sit in the top row.
    chainTabOrder({individual, connected, closed, none, oneDirection, twoDirections, arbitrary, vertical, horizontal,
                   thin, thick, buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel)});
}

// Only radio groups are exchanged, with no typed number to check against a range, so this always
// returns true and never holds the dialog open.
bool CLineSegmentDlg::exchange(DataExchange& dx)
{
    dx.radio(*alignmentGroup_, alignment);
    dx.radio(*arrowheadsGroup_, arrowheads);
    dx.radio(*typeGroup_, segmentType);
    dx.radio(*widthGroup_, width);
    return true;
}

DialogResult<LineSegmentOptions> CLineSegmentDlg::ask(QWidget* parent, const LineSegmentOptions& last)
{
    CLineSegmentDlg dlg(parent);
    // The members must be filled before exec, since ask passes the last options to the dialog in
    // no other way.
    dlg.segmentType = last.type;
    dlg.arrowheads = last.arrowheads;
    dlg.alignment = last.alignment;
    dlg.width = last.width;
    const bool accepted = dlg.exec() == QDialog::Accepted;
    // Filled by position: type, arrowheads, alignment, width. After a cancel the values are still
    // returned, and only accepted tells the two cases apart.
    return {accepted, LineSegmentOptions{dlg.segmentType, dlg.arrowheads, dlg.alignment, dlg.width}};
}

}  // namespace mirvane
