#pragma once

// Circle Properties: thin or thick, and whether a second click or a fixed
// radius sets the size.

#include "app/propertydialog.h"
#include "view/tooloptions.h"

class QButtonGroup;
class QLineEdit;

#include <QCoreApplication>

namespace mirvane {

class CCircleInfoDlg : public PropertyDialog {
    Q_DECLARE_TR_FUNCTIONS(CCircleInfoDlg)

public:
    explicit CCircleInfoDlg(QWidget* parent = nullptr);

    // Fills a dialog with last, runs it and hands back what it holds.
    static DialogResult<CircleOptions> ask(QWidget* parent, const CircleOptions& last);

    int width = -1;       // 0 thin, 1 thick, -1 none chosen
    int radius = 0;       // 1 .. 1000 once OK has passed
    int radiusMode = -1;  // 0 set by a second click, 1 fixed, -1 none chosen

protected:
    bool exchange(DataExchange& dx) override;

private:
    QButtonGroup* widthGroup_;
    QButtonGroup* radiusGroup_;
    QLineEdit* radiusEdit_;
};

}  // namespace mirvane
