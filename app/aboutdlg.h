#pragma once

// The About box: the program's version, a notice, and the credit for the
// MP3 encoder the movie export uses.

#include <QCoreApplication>
#include <QDialog>

namespace mirvane {

class CAboutDlg : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(CAboutDlg)

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Shows the box modally over parent until OK, Escape or the close box.
    static void showModal(QWidget* parent);
};

}  // namespace mirvane
