#include "app/childfrm.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/toolbaricons.h"

#include <QCloseEvent>

namespace mirvane {

CChildFrame::CChildFrame(LectureDocument& lecture) : lecture_(lecture), board_(new BoardWidget(lecture, *this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWidget(board_);
    setWindowIcon(lectureIcon());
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
