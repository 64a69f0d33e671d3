// What the desktop program's start-up is held against: a plain QMainWindow
// with one widget in it, started from exec to its first paint the way
// `startup_bench --first-paint` starts the program.

#include "bench/firstpaint.h"

#include <QApplication>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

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

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QMainWindow window;
    auto* board = new Board;
    window.setCentralWidget(board);
    window.resize(800, 600);
    window.show();
    while (!board->painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    mirvane::bench::reportFirstPaint();
    return 0;
}
