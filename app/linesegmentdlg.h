#pragma once

// Line Segment Properties: the kind of segment the Line Segment tool draws.

#include "app/propertydialog.h"
#include "view/tooloptions.h"

class QButtonGroup;

#include <QCoreApplication>

namespace mirvane {

class CLineSegmentDlg : public PropertyDialog {
    Q_DECLARE_TR_FUNCTIONS(CLineSegmentDlg)

public:
    explicit CLineSegmentDlg(QWidget* parent = nullptr);

    // Fills a dialog with last, runs it and hands back what it holds.
    static DialogResult<LineSegmentOptions> ask(QWidget* parent, const LineSegmentOptions& last);

    // Index of the checked button of each group, -1 for none.
    int alignment = -1;    // 0 arbitrary, 1 vertical, 2 horizontal
    int arrowheads = -1;   // 0 none, 1 one direction, 2 two directions
    int segmentType = -1;  // 0 individual, 1 connected series, 2 closed series
    int width = -1;        // 0 thin, 1 thick

protected:
    bool exchange(DataExchange& dx) override;

private:
    QButtonGroup* typeGroup_;
    QButtonGroup* arrowheadsGroup_;
    QButtonGroup* alignmentGroup_;
    QButtonGroup* widthGroup_;
};

}  // namespace mirvane
