// What the desktop program's start-up is held against: a plain QMainWindow
// with one widget in it, started from exec to its first paint the way
// `startup_bench --first-paint` starts the program. `--menus` adds a menu
// bar and a status bar with a word in it: the plainest window that shows
// text, and so pays for the first use of a font as ours does.

#include "bench/firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QStatusBar>
#include <QWidget>

#include <cstring>

namespace {

class Board : public QWidget {
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        painted = true;
    }
};

void addMenus(QMainWindow& window)
{
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&New"))->setShortcut(QKeySequence::New);
    file->addAction(QStringLiteral("&Open..."))->setShortcut(QKeySequence::Open);
    file->addAction(QStringLiteral("&Save"))->setShortcut(QKeySequence::Save);
    file->addSeparator();
    file->addAction(QStringLiteral("E&xit"));
    QMenu* edit = window.menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Undo"))->setShortcut(QKeySequence::Undo);
    edit->addSeparator();
    edit->addAction(QStringLiteral("Cu&t"))->setShortcut(QKeySequence::Cut);
    edit->addAction(QStringLiteral("&Copy"))->setShortcut(QKeySequence::Copy);
    edit->addAction(QStringLiteral("&Paste"))->setShortcut(QKeySequence::Paste);
    window.statusBar()->showMessage(QStringLiteral("Ready"));
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool menus = argc == 2 && std::strcmp(argv[1], "--menus") == 0;
    QApplication app(argc, argv);
    QMainWindow window;
    auto* board = new Board;
    window.setCentralWidget(board);
    if (menus)
        addMenus(window);
    window.resize(800, 600);
    window.show();
    while (!board->painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    mirvane::bench::reportFirstPaint();
    return 0;
}
