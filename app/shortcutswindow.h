#pragma once

// Help, Keyboard Shortcuts: the key map in a window of its own, which may stay
// open beside the board while the lecturer tries the keys.

#include <QCoreApplication>
#include <QDialog>

namespace mirvane {

class CShortcutsWindow : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(CShortcutsWindow)

public:
    explicit CShortcutsWindow(QWidget* parent);
    // The main window's one such window, created the first time and brought forward after.
    static CShortcutsWindow* showFor(QWidget* mainWindow);
};

}  // namespace mirvane
