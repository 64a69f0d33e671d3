#pragma once

// Grid Properties: the cells of the grid the Grid tool draws, and whether it
// draws lines or a lattice of circles.

#include "app/propertydialog.h"
#include "view/tooloptions.h"

class QButtonGroup;
class QLineEdit;

#include <QCoreApplication>

namespace mirvane {

class CGridInfoDlg : public PropertyDialog {
    Q_DECLARE_TR_FUNCTIONS(CGridInfoDlg)

public:
    explicit CGridInfoDlg(QWidget* parent = nullptr);

    // Fills a dialog with last, runs it and hands back what it holds.
    static DialogResult<GridOptions> ask(QWidget* parent, const GridOptions& last);

    int horizontalCells = 0;  // 1 .. 20 once OK has passed
    int verticalCells = 0;    // 1 .. 20 once OK has passed
    int gridType = -1;        // 0 grid, 1 lattice, -1 none chosen
    int latticeRadius = 0;    // 1 .. 500 once OK has passed

protected:
    bool exchange(DataExchange& dx) override;

private:
    QLineEdit* verticalEdit_;
    QLineEdit* horizontalEdit_;
    QButtonGroup* typeGroup_;
    QLineEdit* latticeRadiusEdit_;
};

}  // namespace mirvane
