#include "app/boardwidget.h"

#include "app/childfrm.h"
#include "app/circleinfodlg.h"
#include "app/filedialogs.h"
#include "app/gridinfodlg.h"
#include "app/lecturedocument.h"
#include "app/linesegmentdlg.h"
#include "app/mainfrm.h"
#include "app/prompts.h"
#include "view/commandids.h"
#include "view/viewclock.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace mirvane {

namespace {

const SteadyViewClock g_clock;

// Tab's code: a key of the board like any other, which does nothing there.
constexpr int KEY_TAB = 0x09;

// A menu opening, or the menu bar taking the keyboard for its mnemonics (a
// tap of Alt), hands the focus back when it is done: the board keeps it.
bool menuFocus(Qt::FocusReason reason)
{
    return reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
}

}  // namespace

void BoardWidget::WidgetCanvas::touched()
{
    if (!dirty_) {
        dirty_ = true;
        widget_.update();
    }
}

void BoardWidget::WidgetCanvas::fillWhite(int x, int y, int w, int h)
{
    ImageCanvas::fillWhite(x, y, w, h);
    touched();
}

void BoardWidget::WidgetCanvas::line(const Pen& pen, int x1, int y1, int x2, int y2)
{
    ImageCanvas::line(pen, x1, y1, x2, y2);
    touched();
}

void BoardWidget::WidgetCanvas::ellipse(const Pen& pen, int left, int top, int right, int bottom)
{
    ImageCanvas::ellipse(pen, left, top, right, bottom);
    touched();
}

void BoardWidget::WidgetCanvas::invertLine(int x1, int y1, int x2, int y2)
{
    ImageCanvas::invertLine(x1, y1, x2, y2);
    touched();
}

void BoardWidget::WidgetCanvas::stretchImage(const QImage& picture, int x, int y, int w, int h)
{
    ImageCanvas::stretchImage(picture, x, y, w, h);
    touched();
}

bool BoardWidget::WidgetCanvas::overwritePixels(const std::function<void(QImage&)>& write)
{
    const bool written = ImageCanvas::overwritePixels(write);
    touched();
    return written;
}

BoardWidget::BoardWidget(LectureDocument& lecture, CChildFrame& frame)
    : lecture_(lecture),
      frame_(frame),
      canvas_(*this, QSize(1, 1)),
      view_(lecture.doc(), canvas_, *this, g_clock)
{
    setObjectName(QStringLiteral("boardWidget"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Every pixel comes from the back buffer: no background to erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setAccessibleDescription(
        tr("Drawing board: draw with the mouse; R records, S stops, P plays, F1 to F7 choose the tool"));
}

BoardWidget::~BoardWidget() = default;

void BoardWidget::paintFirstTime()
{
    if (view_.initialised())
        return;
    fitCanvas();
    view_.redraw();
    if (focusPending_ && hasFocus()) {
        focusPending_ = false;
        view_.focusGained();
        inputHandled();
    }
}

int BoardWidget::keyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Control and Alt combinations belong to the menus and accelerators;
    // Ctrl+F4 is no Circle and Alt+R no Record.
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier))
        return 0;
    if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab)
        return KEY_TAB;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;  // Qt's letter keys are their capitals' codes
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? KEY_NUMPAD_0 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F10)
        return KEY_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape:
        return KEY_ESCAPE;
    case Qt::Key_Left:
        return KEY_LEFT;
    case Qt::Key_Up:
        return KEY_UP;
    case Qt::Key_Right:
        return KEY_RIGHT;
    case Qt::Key_Down:
        return KEY_DOWN;
    // The key, not the character: shifted, the same keys give < and >.
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return (modifiers & Qt::KeypadModifier) ? KEY_NUMPAD_SEPARATOR : KEY_COMMA;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return (modifiers & Qt::KeypadModifier) ? KEY_NUMPAD_DECIMAL : KEY_FULL_STOP;
    default:
        return 0;
    }
}

void BoardWidget::moveCursor(int x, int y)
{
    QCursor::setPos(mapToGlobal(QPoint(x, y)));
}

QPoint BoardWidget::cursorPosition() const
{
    return mapFromGlobal(QCursor::pos());
}

void BoardWidget::setTitle(const QString& title)
{
    frame_.setWindowTitle(title);
    // The window's name ("Lecture1 / Board 1") is the board's name for a screen reader.
    setAccessibleName(title);
    frame_.setAccessibleName(title);
}

bool BoardWidget::fitCanvas()
{
    // The screen's own pixels: at a scale of 2 the board has four for each of the window's.
    const qreal ratio = devicePixelRatioF();
    if (canvas_.size() == size() && canvas_.devicePixelRatio() == ratio)
        return false;
    canvas_.resize(size(), ratio);
    return true;
}

void BoardWidget::repaintNow()
{
    fitCanvas();
    view_.redraw();
    if (isVisible())
        repaint();
}

void BoardWidget::captureMouse()
{
    // While a button is held Qt sends this widget every move, inside or out.
    capturing_ = true;
}

void BoardWidget::releaseMouse()
{
    capturing_ = false;
}

DialogResult<LineSegmentOptions> BoardWidget::lineSegmentDialog(const LineSegmentOptions& last)
{
    view_.stopBeforeLeaving();
    return CLineSegmentDlg::ask(this, last);
}

DialogResult<CircleOptions> BoardWidget::circleDialog(const CircleOptions& last)
{
    view_.stopBeforeLeaving();
    return CCircleInfoDlg::ask(this, last);
}

DialogResult<GridOptions> BoardWidget::gridDialog(const GridOptions& last)
{
    view_.stopBeforeLeaving();
    return CGridInfoDlg::ask(this, last);
}

void BoardWidget::messageBox(const QString& text, const QString& caption)
{
    prompts().message(this, text, caption);
}

void BoardWidget::errorBox(const QString& text, const QString& caption)
{
    prompts().error(this, text, caption);
}

QString BoardWidget::saveFileName(const QString& title, const QString& proposedName, const QString& defaultSuffix, const QString& filter)
{
    return askSaveFile(this, title, lecture_.doc().path, proposedName, defaultSuffix, filter);
}

bool BoardWidget::askYesNo(const QString& question, const QString& caption)
{
    return prompts().askYesNo(this, question, caption);
}

void BoardWidget::setStatusText(const QString& text)
{
    lecture_.mainFrame().setStatusText(text);
}

void BoardWidget::postCloseRequest()
{
    QMetaObject::invokeMethod(&frame_, [f = &frame_] { f->close(); }, Qt::QueuedConnection);
}

void BoardWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, canvas_.image());
    canvas_.copied();
    ++paints_;
}

void BoardWidget::resizeEvent(QResizeEvent*)
{
    if (size().isEmpty())
        return;
    // Before its first paint the window waits for its turn (paintFirstTime).
    if (!view_.initialised())
        return;
    // Replayed now, shown with the rest of the geometry change: painting
    // at once from inside a resize left parts of the window area unflushed.
    fitCanvas();
    view_.redraw();
    update();
}

bool BoardWidget::event(QEvent* event)
{
    // Tab and Backtab would move the keyboard on to the next widget, which
    // stopped a recording; here they are keys of the board.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (keyCode(key->key(), key->modifiers()) == KEY_TAB) {
            keyPressEvent(key);
            return true;
        }
    }
    // Moved to a screen of another density: replayed at its pixels, as after a resize.
    if (event->type() == QEvent::ScreenChangeInternal && view_.initialised() && fitCanvas()) {
        view_.redraw();
        update();
    }
    return QWidget::event(event);
}

void BoardWidget::keyPressEvent(QKeyEvent* event)
{
    const int code = keyCode(event->key(), event->modifiers());
    if (code == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    view_.lecturerActed();
    view_.handleKey(code);
    inputHandled();
}

void BoardWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    view_.lecturerActed();
    // Ctrl+click while stopped points at a stroke; its moves and release are no drawing.
    pointing_ = (event->modifiers() & Qt::ControlModifier) && view_.pointAtStroke(p.x(), p.y());
    if (!pointing_)
        view_.mousePress(p.x(), p.y());
    inputHandled();
}

void BoardWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    view_.lecturerActed();
    view_.mouseDoubleClick(p.x(), p.y());
    inputHandled();
}

void BoardWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (pointing_)
        return;
    const QPoint p = event->position().toPoint();
    view_.mouseMove(p.x(), p.y());
}

void BoardWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (pointing_) {
        pointing_ = false;
        return;
    }
    const QPoint p = event->position().toPoint();
    view_.mouseRelease(p.x(), p.y());
    inputHandled();
}

void BoardWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    CScribbleDoc& doc = lecture_.doc();
    if (menuFocus(event->reason()) && doc.focusView == &view_)
        return;
    // The keyboard went from the menu bar straight to this window: the
    // window that kept the focus through the menus leaves it now.
    if (auto* kept = dynamic_cast<CScribbleView*>(doc.focusView); kept && kept != &view_)
        kept->focusLost();
    lecture_.takeHeartbeatBack();
    if (!view_.initialised()) {
        focusPending_ = true;
        return;
    }
    view_.focusGained();
    inputHandled();
}

void BoardWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (menuFocus(event->reason()))
        return;
    if (!view_.initialised()) {
        focusPending_ = false;
        return;
    }
    if (capturing_) {
        view_.mouseCaptureLost();
        capturing_ = false;
    }
    // Judged once the focus has settled: a click on this window's own frame
    // or title bar, or the main window activated again, hands it back.
    if (!settlePending_) {
        settlePending_ = true;
        QMetaObject::invokeMethod(this, [this] { settleFocusOut(); }, Qt::QueuedConnection);
    }
}

void BoardWidget::settleFocusOut()
{
    settlePending_ = false;
    // Another board window of the lecture took the keyboard, and stopped this
    // one as it did; or the focus is back here.
    if (lecture_.doc().focusView != &view_ || hasFocus() || lecture_.transportKept())
        return;
    QWidget* now = QApplication::focusWidget();
    // No window of the program is active (another program has the keyboard,
    // or a dialog has just closed): the board is still its window's focus
    // and has the keys again when the window is activated.
    if (!now && window()->focusWidget() == this)
        return;
    if (now && (now == &frame_ || frame_.isAncestorOf(now))) {
        // The frame keeps the keys from the board otherwise.
        setFocus(Qt::OtherFocusReason);
        return;
    }
    view_.focusLost();
    inputHandled();
}

void BoardWidget::inputHandled()
{
    lecture_.mainFrame().updateCommandStates();
}

}  // namespace mirvane
