#include "app/positionbar.h"

#include "app/boardwidget.h"
#include "view/scribbleview.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace mirvane {

namespace {

constexpr int MARGIN = 6;
constexpr int TRACK_HEIGHT = 6;
constexpr int HANDLE_WIDTH = 8;

}  // namespace

PositionBar::PositionBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("positionBar"));
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setToolTip(tr("Play head: click or drag to move it"));
    setAccessibleName(tr("Play head"));
    setAccessibleDescription(toolTip());
}

QString PositionBar::formatFrames(int frames)
{
    frames = std::max(frames, 0);
    const int tenths = frames % 10;
    const int seconds = frames / 10;
    return QString::asprintf("%d:%02d:%02d.%d", seconds / 3600, seconds / 60 % 60, seconds % 60, tenths);
}

void PositionBar::follow(BoardWidget* board)
{
    if (board != board_.data())
        dragged_.reset();
    board_ = board;
    refresh();
}

void PositionBar::refresh()
{
    if (board_ && board_->view().initialised()) {
        const CScribbleView::Timeline t = board_->view().timeline();
        head_ = t.head;
        length_ = t.length;
        movable_ = t.movable;
    } else {
        head_ = length_ = 0;
        movable_ = false;
    }
    // A recording that started meanwhile takes the drag away.
    if (!movable_)
        dragged_.reset();
    setEnabled(board_ != nullptr);
    // Read out as the bar shows it: the head's time and the board's length.
    if (const QString value = text(); accessibleDescription() != value + QStringLiteral(". ") + toolTip())
        setAccessibleDescription(value + QStringLiteral(". ") + toolTip());
    update();
}

QString PositionBar::text() const
{
    return formatFrames(dragged_.value_or(head_)) + QStringLiteral(" / ") + formatFrames(length_);
}

int PositionBar::textWidth() const
{
    return fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.0 / 00:00:00.0")) + 2 * MARGIN;
}

QSize PositionBar::sizeHint() const
{
    return {textWidth() + 300, std::max(fontMetrics().height(), TRACK_HEIGHT + 8) + 4};
}

QRect PositionBar::track() const
{
    const int w = std::max(width() - textWidth() - 2 * MARGIN, 1);
    return {MARGIN, (height() - TRACK_HEIGHT) / 2, w, TRACK_HEIGHT};
}

int PositionBar::xOfFrame(int frame) const
{
    const QRect t = track();
    if (length_ <= 0)
        return t.left();
    return t.left() + static_cast<int>(static_cast<qint64>(std::clamp(frame, 0, length_)) * (t.width() - 1) / length_);
}

int PositionBar::frameAt(int x) const
{
    const QRect t = track();
    if (length_ <= 0 || t.width() <= 1)
        return 0;
    const qint64 along = std::clamp(x - t.left(), 0, t.width() - 1);
    // Rounded to the nearest frame, so that xOfFrame(q) comes back as q.
    return static_cast<int>((along * length_ + (t.width() - 1) / 2) / (t.width() - 1));
}

void PositionBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPalette& colours = palette();
    const QRect t = track();
    p.fillRect(t, colours.color(QPalette::Mid));
    const int at = xOfFrame(dragged_.value_or(head_));
    p.fillRect(QRect(t.left(), t.top(), at - t.left() + 1, t.height()),
               colours.color(movable_ ? QPalette::Highlight : QPalette::Dark));
    if (movable_)
        p.fillRect(QRect(at - HANDLE_WIDTH / 2, t.top() - 3, HANDLE_WIDTH, t.height() + 6),
                   colours.color(QPalette::ButtonText));
    p.setPen(colours.color(QPalette::WindowText));
    p.drawText(QRect(t.right() + MARGIN, 0, textWidth(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void PositionBar::mousePressEvent(QMouseEvent* event)
{
    refresh();
    if (event->button() != Qt::LeftButton || !movable_)
        return;
    dragged_ = frameAt(event->position().toPoint().x());
    update();
}

void PositionBar::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragged_)
        return;
    dragged_ = frameAt(event->position().toPoint().x());
    update();
}

void PositionBar::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragged_)
        return;
    const int frame = frameAt(event->position().toPoint().x());
    dragged_.reset();
    if (board_)
        board_->view().moveTo(frame);
    refresh();
}

}  // namespace mirvane
