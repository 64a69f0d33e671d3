#pragma once

// The focused board's play head and length, under the toolbar. A click or
// a drag moves the head where the mouse is let go, as if the board had been
// played to that frame; while recording the bar only shows. The keys stay
// with the board: the bar never takes the focus.

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace mirvane {

class BoardWidget;

class PositionBar : public QWidget {
    Q_DECLARE_TR_FUNCTIONS(PositionBar)

public:
    explicit PositionBar(QWidget* parent = nullptr);

    // Follows that board window (null: none) and reads its head and length again.
    void follow(BoardWidget* board);
    // Frames as h:mm:ss.t.
    static QString formatFrames(int frames);

    int head() const { return head_; }
    int length() const { return length_; }
    bool movable() const { return movable_; }
    // "head / length", or during a drag where the head would go.
    QString text() const;
    // The x of the track at that frame, for pointing at it.
    int xOfFrame(int frame) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    QRect track() const;
    int frameAt(int x) const;
    int textWidth() const;

    QPointer<BoardWidget> board_;
    int head_ = 0;
    int length_ = 0;
    bool movable_ = false;
    // The frame under the mouse while the button is down.
    std::optional<int> dragged_;
};

}  // namespace mirvane
