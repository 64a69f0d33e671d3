#pragma once

// One drawing record of a board, stamped with the frame it was made in, and
// the order in which files and journals store its fields.

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

namespace mirvane {

constexpr int EVENTPHASE_NONE = 0;
constexpr int EVENTPHASE_DOWN = 1;
constexpr int EVENTPHASE_DRAG = 2;
constexpr int EVENTPHASE_UP = 3;

constexpr int EVENTKIND_PEN = 1;
constexpr int EVENTKIND_THICKPEN = 2;
constexpr int EVENTKIND_LINE = 3;
constexpr int EVENTKIND_CIRCLE = 4;
constexpr int EVENTKIND_GRID = 5;
constexpr int EVENTKIND_ERASE = 6;
constexpr int EVENTKIND_POINTER = 7;
constexpr int EVENTKIND_THICKLINE = 9;
constexpr int EVENTKIND_LINESTART = 10;
constexpr int EVENTKIND_ANCHOR = 11;
constexpr int EVENTKIND_ENDMARK = 12;
constexpr int EVENTKIND_THICKCIRCLE = 13;
constexpr int EVENTKIND_IMAGE = 14;

constexpr int BOARD_WIDTH = 2000;   // board units
constexpr int BOARD_HEIGHT = 1500;

// The picture of an image Event. A record that owns its picture (imageReleased
// 0) holds it strongly; a record that gave it up only observes it, so dropping
// the owner frees the picture and the observers see none instead of a dangling
// one. Copies of an owner share ownership, so no copy can free it twice.
//
// A picture read from a file also keeps that file's bytes, which are written
// back as they came: a picture we could not decode, or chose not to, is then
// never lost, and a foreign encoding is never blown up by ours. Both live and
// die together.
class EventPicture {
public:
    EventPicture() = default;
    explicit EventPicture(std::shared_ptr<QImage> image) : owned_(image), seen_(std::move(image)) {}
    // A decoded picture (null when it did not decode) with the file bytes it came from.
    EventPicture(QImage decoded, QByteArray fileBytes);

    // The picture, or null when there is none or its owner has dropped it.
    std::shared_ptr<QImage> get() const { return seen_.lock(); }
    // The bytes the picture was read from; empty for a picture made in this
    // program, or when the owner has dropped it.
    QByteArray fileBytes() const;
    explicit operator bool() const { return !seen_.expired(); }
    bool owns() const { return owned_ != nullptr; }
    void release() { owned_.reset(); }

private:
    std::shared_ptr<QImage> owned_;
    std::weak_ptr<QImage> seen_;
    // Shares the picture's control block, so it expires with the picture.
    std::weak_ptr<const QByteArray> bytes_;
};

struct Event {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t phase = EVENTPHASE_NONE;
    std::int32_t kind = 0;
    std::int32_t frame = 0;
    std::int32_t color = 0;
    EventPicture image;
    std::int32_t imageReleased = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    // Gives the picture to this record as its owner.
    void setImage(std::shared_ptr<QImage> picture);
    void setImage(EventPicture picture);
    // This record stops owning its picture (after a copy of it took ownership).
    void releaseImage();
    bool holdsPicture() const { return kind == EVENTKIND_IMAGE && phase == EVENTPHASE_DOWN; }
};

// The fields an Event is stored by, in the order the lecture file and the
// journal hold them: frame first, kind and phase last, unlike the record
// itself. f is called with each field in turn (int32_t&, or const for a
// const Event), so one list serves both writing and reading.
constexpr int STORED_EVENT_FIELDS = 6;
template <typename E, typename F>
void forEachStoredField(E& e, F&& f)
{
    f(e.frame);
    f(e.x);
    f(e.y);
    f(e.color);
    f(e.kind);
    f(e.phase);
}

// A picture's placing Event stores its size on the board after those.
constexpr int STORED_PICTURE_FIELDS = 2;
template <typename E, typename F>
void forEachPictureField(E& e, F&& f)
{
    f(e.width);
    f(e.height);
}

// A drawing record without a picture, as lectures are built by hand.
inline Event makeEvent(int frame, int kind, int phase, int x, int y, int color)
{
    Event e;
    e.frame = frame;
    e.kind = kind;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.color = color;
    return e;
}

}  // namespace mirvane
