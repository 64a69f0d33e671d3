#pragma once

// The client area of one board window: hosts the board view, copies its back
// buffer to the screen, and turns Qt's keys and mouse into the view's input.

#include "render/imagecanvas.h"
#include "view/scribbleview.h"
#include "view/viewhost.h"

#include <QCoreApplication>
#include <QWidget>

namespace mirvane {

class CChildFrame;
class LectureDocument;

class BoardWidget : public QWidget, public ViewHost {
    Q_DECLARE_TR_FUNCTIONS(BoardWidget)

public:
    BoardWidget(LectureDocument& lecture, CChildFrame& frame);
    ~BoardWidget() override;

    CScribbleView& view() { return view_; }
    LectureDocument& lecture() const { return lecture_; }
    CChildFrame& frame() const { return frame_; }
    // The pixels the window shows.
    const QImage& backBuffer() { return canvas_.image(); }
    // How often the widget was painted on the screen.
    int paints() const { return paints_; }
    // The window's first paint, where it takes its board; later calls do nothing.
    void paintFirstTime();

    // The size its frame is first given.
    QSize sizeHint() const override { return preferredSize_; }
    void setPreferredSize(QSize size) { preferredSize_ = size; }

    // The key code the view takes for a Qt key, or 0 for a key it never sees.
    static int keyCode(int qtKey, Qt::KeyboardModifiers modifiers);

    // ViewHost.
    QSize clientSize() const override { return size(); }
    void moveCursor(int x, int y) override;
    QPoint cursorPosition() const override;
    void setTitle(const QString& title) override;
    void repaintNow() override;
    void captureMouse() override;
    void releaseMouse() override;
    DialogResult<LineSegmentOptions> lineSegmentDialog(const LineSegmentOptions& last) override;
    DialogResult<CircleOptions> circleDialog(const CircleOptions& last) override;
    DialogResult<GridOptions> gridDialog(const GridOptions& last) override;
    void messageBox(const QString& text, const QString& caption) override;
    void errorBox(const QString& text, const QString& caption) override;
    bool askYesNo(const QString& question, const QString& caption) override;
    QString saveFileName(const QString& title, const QString& proposedName, const QString& defaultSuffix, const QString& filter) override;
    void setStatusText(const QString& text) override;
    void postCloseRequest() override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The back buffer; any drawing on it schedules one copy to the screen.
    class WidgetCanvas : public ImageCanvas {
    public:
        WidgetCanvas(QWidget& widget, QSize size) : ImageCanvas(size), widget_(widget) {}
        void fillWhite(int x, int y, int w, int h) override;
        void line(const Pen& pen, int x1, int y1, int x2, int y2) override;
        void ellipse(const Pen& pen, int left, int top, int right, int bottom) override;
        void invertLine(int x1, int y1, int x2, int y2) override;
        void stretchImage(const QImage& picture, int x, int y, int w, int h) override;
        bool overwritePixels(const std::function<void(QImage&)>& write) override;
        void copied() { dirty_ = false; }

    private:
        void touched();
        QWidget& widget_;
        bool dirty_ = false;
    };

    // The back buffer at the widget's size and the screen's pixel ratio; true when it changed.
    bool fitCanvas();
    // Keys, commands and clicks can change what the toolbar may do.
    void inputHandled();
    // After a focus-out, once the focus has settled: whether it really left.
    void settleFocusOut();

    LectureDocument& lecture_;
    CChildFrame& frame_;
    WidgetCanvas canvas_;
    CScribbleView view_;
    bool capturing_ = false;
    // The left button went down as a Ctrl+click on a stroke.
    bool pointing_ = false;
    int paints_ = 0;
    // The focus came before the first paint, which gives the window its board.
    bool focusPending_ = false;
    // A settleFocusOut is queued.
    bool settlePending_ = false;
    QSize preferredSize_{800, 600};
};

}  // namespace mirvane
