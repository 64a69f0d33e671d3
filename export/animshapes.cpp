// Drawing calls of the movie: standard shapes, lines, circles, erase
// rectangles, pictures and the pointer arrow.

#include "export/animation.h"

#include "export/exportcheck.h"
#include "export/swf/swfmovie.h"
#include "export/swf/swfshape.h"
#include "model/palette.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstdlib>

namespace mirvane::animation {

using namespace swf;

namespace {

constexpr int THIN_TWIPS = 30;
constexpr int THICK_TWIPS = 90;

// Radii beyond this (500 boards wide) come only from damaged files; they are
// drawn at this size so that a circle stays a handful of records.
constexpr int MAX_RADIUS = 1 << 20;

int lineStyleFor(int color, int width)
{
    return width == 1 ? LINE_THIN(color) : LINE_THICK(color);
}

// A colour outside the palette names no style; like the board window, the
// movie draws nothing for it.
bool inPalette(int color)
{
    return color >= 0 && color < PALETTE_SIZE;
}

SwfRect movieBounds()
{
    return SwfRect{0, _anim_width, 0, _anim_board_height + ANIM_STRIP_HEIGHT};
}

void placeAt(std::uint16_t characterId, int depth)
{
    SwfPlaceObject place;
    place.depth = static_cast<std::uint16_t>(depth);
    place.characterId = characterId;
    _anim_movie->add(placeObject2Tag(place));
}

SwfStyleChange lineMove(int lineStyle, int x, int y)
{
    SwfStyleChange c;
    c.hasLineStyle = true;
    c.lineStyle = lineStyle;
    c.moveX = x;
    c.moveY = y;
    return c;
}

std::vector<std::uint8_t> encodeJpeg(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    if (!writer.write(picture))
        return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace

void shape_begin()
{
    EXPORT_CHECK(_anim_active);
    _anim_shape = std::make_unique<SwfShape>(*_anim_movie, movieBounds());
    SwfShape& s = *_anim_shape;
    s.addFillStyle(SwfRgba{255, 255, 255, 255});
    s.addFillStyle(SwfRgba{155, 155, 155, 255});
    for (int c = 0; c < PALETTE_SIZE; ++c) {
        const std::uint32_t bgr = PALETTE[static_cast<std::size_t>(c)];
        const SwfRgba rgba{static_cast<std::uint8_t>(redOf(bgr)), static_cast<std::uint8_t>(greenOf(bgr)),
                           static_cast<std::uint8_t>(blueOf(bgr)), 255};
        s.addLineStyle(THIN_TWIPS, rgba);
        s.addLineStyle(THICK_TWIPS, rgba);
    }
    s.finishStyles();
}

void shape_close()
{
    EXPORT_CHECK(_anim_active);
    EXPORT_CHECK(_anim_shape != nullptr);
    _anim_shape->addEndShape();
    _anim_movie->add(_anim_shape->tag());
    placeAt(_anim_shape->characterId(), _anim_next_depth);
    _anim_next_depth += 1;
    _anim_shape.reset();
}

void anim_line(int frame, int x1, int y1, int x2, int y2, int color, int width)
{
    anim_advance_to(frame);
    if (!inPalette(color))
        return;
    if (!_anim_shape)
        shape_begin();
    const int X1 = anim_twips(x1), Y1 = anim_twips(y1);
    _anim_shape->addStyleChange(lineMove(lineStyleFor(color, width), X1, Y1));
    _anim_shape->addStraightEdge(std::int64_t{anim_twips(x2)} - X1, std::int64_t{anim_twips(y2)} - Y1);
}

void anim_circle(int frame, int cx, int cy, int r, int color, int width)
{
    anim_advance_to(frame);
    if (!inPalette(color))
        return;
    r = std::clamp(r, -MAX_RADIUS, MAX_RADIUS);
    const std::int64_t X = anim_twips(cx), Y = anim_twips(cy);
    const auto b = static_cast<std::int64_t>(r * _anim_scale / 2.414);
    const auto q = static_cast<std::int64_t>(b * 1.414 / 2);
    if (!_anim_shape)
        shape_begin();
    SwfShape& s = *_anim_shape;
    s.addStyleChange(lineMove(lineStyleFor(color, width), static_cast<int>(X + b + q), static_cast<int>(Y + b + q)));
    s.addCurvedEdge(-q, q, -b, 0);
    s.addCurvedEdge(-b, 0, -q, -q);
    s.addCurvedEdge(-q, -q, 0, -b);
    s.addCurvedEdge(0, -b, q, -q);
    s.addCurvedEdge(q, -q, b, 0);
    s.addCurvedEdge(b, 0, q, q);
    s.addCurvedEdge(q, q, 0, b);
    s.addCurvedEdge(0, b, -q, q);
}

void anim_erase(int frame, int x1, int y1, int x2, int y2)
{
    anim_advance_to(frame);
    if (_anim_shape)
        shape_close();
    shape_begin();
    const std::int64_t X1 = anim_twips(x1), Y1 = anim_twips(y1), X2 = anim_twips(x2), Y2 = anim_twips(y2);
    SwfStyleChange c = lineMove(LINE_THIN(0), static_cast<int>(X1), static_cast<int>(Y1));
    c.hasFillStyle0 = true;
    c.fillStyle0 = FILL_WHITE;
    SwfShape& s = *_anim_shape;
    s.addStyleChange(c);
    s.addStraightEdge(X2 - X1, 0);
    s.addStraightEdge(0, Y2 - Y1);
    s.addStraightEdge(X1 - X2, 0);
    s.addStraightEdge(0, Y1 - Y2);
    shape_close();
}

void anim_image(int frame, const QImage* picture, int x, int y, int w, int h)
{
    anim_advance_to(frame);
    if (!picture || picture->isNull() || picture->width() <= 0 || picture->height() <= 0)
        return;
    const std::vector<std::uint8_t> jpeg = encodeJpeg(*picture);
    if (jpeg.empty())
        return;
    const std::int64_t iw = picture->width(), ih = picture->height();
    const std::int64_t X = anim_twips(x), Y = anim_twips(y), Wt = anim_twips(w), Ht = anim_twips(h);

    // Players of this version expect the JPEG behind an empty stream (FF D9 FF D8) and a closing FF D9.
    static constexpr std::uint8_t emptyStream[] = {0xff, 0xd9, 0xff, 0xd8};
    static constexpr std::uint8_t imageEnd[] = {0xff, 0xd9};
    BitWriter data;
    data.writeBytes(emptyStream, sizeof emptyStream);
    data.writeBytes(jpeg);
    data.writeBytes(imageEnd, sizeof imageEnd);
    const std::uint16_t bitmapId = _anim_movie->takeCharacterId();
    _anim_movie->add(defineBitsJpeg2Tag(bitmapId, data.bytes()));

    constexpr std::int64_t fixedLimit = (std::int64_t{1} << 30) - 1;
    SwfMatrix m;
    m.hasScale = true;
    m.scaleX = static_cast<std::int32_t>(std::clamp(Wt * 65536 / iw, -fixedLimit, fixedLimit));
    m.scaleY = static_cast<std::int32_t>(std::clamp(Ht * 65536 / ih, -fixedLimit, fixedLimit));
    m.translateX = static_cast<std::int32_t>(X);
    m.translateY = static_cast<std::int32_t>(Y);

    if (_anim_shape)
        shape_close();
    _anim_shape = std::make_unique<SwfShape>(*_anim_movie, movieBounds());
    SwfShape& s = *_anim_shape;
    const int fill = s.addBitmapFillStyle(bitmapId, m);
    s.finishStyles();
    SwfStyleChange c;
    c.hasLineStyle = true;
    c.lineStyle = 0;
    c.hasFillStyle0 = true;
    c.fillStyle0 = fill;
    c.moveX = static_cast<std::int32_t>(X);
    c.moveY = static_cast<std::int32_t>(Y);
    s.addStyleChange(c);
    s.addStraightEdge(Wt, 0);
    s.addStraightEdge(0, Ht);
    s.addStraightEdge(-Wt, 0);
    s.addStraightEdge(0, -Ht);
    shape_close();
}

void pointer_define()
{
    shape_begin();
    SwfShape& s = *_anim_shape;
    SwfStyleChange c = lineMove(LINE_THIN(1), 0, 0);
    c.hasFillStyle0 = true;
    c.fillStyle0 = FILL_WHITE;
    s.addStyleChange(c);
    s.addStraightEdge(250, 250);
    s.addStraightEdge(-100, 0);
    s.addStraightEdge(50, 120);
    s.addStraightEdge(-70, 20);
    s.addStraightEdge(-50, -120);
    s.addStraightEdge(-80, 80);
    s.addStraightEdge(0, -350);
    s.addEndShape();
    _anim_movie->add(s.tag());
    _anim_pointer_id = s.characterId();
    placeAt(_anim_pointer_id, ANIM_POINTER_DEPTH);
    _anim_shape.reset();
}

void pointer_move()
{
    SwfPlaceObject place;
    place.depth = ANIM_POINTER_DEPTH;
    place.move = true;
    place.characterId = _anim_pointer_id;
    place.matrix = SwfMatrix::translation(anim_twips(_anim_pointer.x), anim_twips(_anim_pointer.y));
    _anim_movie->add(placeObject2Tag(place));
}

}  // namespace mirvane::animation
