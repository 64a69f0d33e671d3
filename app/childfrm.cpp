#include "app/childfrm.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/toolbaricons.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

namespace mirvane {

CChildFrame::CChildFrame(LectureDocument& lecture) : lecture_(lecture), board_(new BoardWidget(lecture, *this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(board_);
    setWindowIcon(lectureIcon());
    // Ctrl+F4 is the main window's Close Board Window; two owners of one key
    // would make Qt run neither.
    for (QAction* a : systemMenu()->actions()) {
        QList<QKeySequence> keys = a->shortcuts();
        if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0)
            a->setShortcuts(keys);
    }
}

CChildFrame::~CChildFrame()
{
    // The view refers to the lecture, which may go once its last frame has.
    delete board_;
    board_ = nullptr;
    lecture_.frameDestroyed(*this);
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (!lecture_.frameMayClose(*this)) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

}  // namespace mirvane
