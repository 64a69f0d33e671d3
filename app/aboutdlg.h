#pragma once

// The About box: the program's version, a notice, and the credit for the
// MP3 encoder the movie export uses.

#include <QDialog>

namespace mirvane {

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Shows the box modally over parent until OK, Escape or the close box.
    static void showModal(QWidget* parent);
};

}  // namespace mirvane
