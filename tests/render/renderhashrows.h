/*
 * Supplies the fixed scene and the expected results for checking that drawing stays the same to
 * the pixel. fillHashBoard appends a set sequence of Events to the caller's board, pixelHash
 * shortens a drawn image to 16 hex digits, and RENDER_HASH_ROWS pairs the settings of a view with
 * the digits it must give. The three belong together: a changed coordinate, colour or order of
 * Events, or another way of hashing, makes the recorded digits stale.
 */
#pragma once

// One board drawn thirteen ways (frames, sizes, zoom, overview, smoothing),
// each way held to the hash of its pixels recorded once: the window's
// renderer and the plain board drawing both must give them.

#include "model/board.h"

#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QSize>

#include <memory>
#include <string>

namespace mirvane::test {

// Every kind the renderer draws, a picture, points far outside the board and
// the damaged Events a broken file can hold, spread over frames 0..40.
inline void fillHashBoard(Board& board)
{
    // Events are appended in the order of the calls, and the frames in those calls never go down.
    // Keep both when adding one.
    const auto add = [&](int frame, int kind, int phase, int x, int y, int color) {
        board.append(makeEvent(frame, kind, phase, x, y, color));
    };
    add(0, EVENTKIND_PEN, EVENTPHASE_DRAG, 50, 50, 2);  // a drag with no start
    add(1, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100, 1);
    // Integer division spreads the drags: i = 1..3 stay in frame 1, 4..7 fall in frame 2, 8..11 in
    // frame 3 and 12 in frame 4. The last point is (1540, 100), just where the pen goes up.
    for (int i = 1; i <= 12; ++i)
        add(1 + i / 4, EVENTKIND_PEN, EVENTPHASE_DRAG, 100 + 120 * i, 100 + (i % 3) * 90, 1);
    add(4, EVENTKIND_PEN, EVENTPHASE_UP, 1540, 100, 1);
    add(5, EVENTKIND_THICKPEN, EVENTPHASE_DOWN, 200, 400, 3);
    // Here i / 3 gives frames 5 to 7, and y swings between 520 and 400; i = 8 ends at (1400, 400),
    // the point of the UP.
    for (int i = 1; i <= 8; ++i)
        add(5 + i / 3, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 200 + 150 * i, 400 + (i % 2) * 120, 3);
    add(8, EVENTKIND_THICKPEN, EVENTPHASE_UP, 1400, 400, 3);
    add(9, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 1400, 4);
    add(9, EVENTKIND_LINE, EVENTPHASE_DOWN, 1900, 700, 4);
    add(10, EVENTKIND_LINESTART, EVENTPHASE_DOWN, -800, 1300, 5);
    add(10, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 2900, 200, 5);
    add(12, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 700, 900, 6);
    add(12, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 500, 900, 6);
    add(13, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1500, 1000, 7);
    add(13, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1200, 1000, 7);
    // A grid is recorded as its lines.
    for (int k = 0; k < 4; ++k) {
        add(15, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 1000 + 100 * k, 1100, 3);
        add(15, EVENTKIND_LINE, EVENTPHASE_DOWN, 1000 + 100 * k, 1400, 3);
        add(15, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 1000, 1100 + 100 * k, 3);
        add(15, EVENTKIND_LINE, EVENTPHASE_DOWN, 1300, 1100 + 100 * k, 3);
    }
    add(16, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, 1);

    auto picture = std::make_shared<QImage>(40, 30, QImage::Format_RGB32);
    picture->fill(qRgb(20, 140, 200));
    {
        // The painter must be gone before the picture is handed to an Event, hence the block of
        // its own.
        QPainter p(picture.get());
        p.fillRect(0, 0, 20, 15, qRgb(230, 60, 30));
        p.drawLine(0, 29, 39, 0);
    }
    Event image = makeEvent(20, EVENTKIND_IMAGE, EVENTPHASE_DOWN, 300, 800, 1);
    image.width = 500;
    image.height = 380;
    image.setImage(picture);
    board.append(image);
    // setImage is left out on purpose of the scene: an image Event with a place and a size but no
    // picture.
    Event broken = makeEvent(21, EVENTKIND_IMAGE, EVENTPHASE_DOWN, 900, 50, 1);
    broken.width = 300;
    broken.height = 200;
    board.append(broken);

    add(25, EVENTKIND_ERASE, EVENTPHASE_DOWN, 1300, 80, 1);
    add(25, EVENTKIND_ERASE, EVENTPHASE_DOWN, 600, 600, 1);
    add(26, EVENTKIND_POINTER, EVENTPHASE_DOWN, 400, 400, 1);
    add(27, EVENTKIND_POINTER, EVENTPHASE_DRAG, 450, 420, 1);
    add(27, EVENTKIND_POINTER, EVENTPHASE_UP, 450, 420, 1);
    // Damaged: a colour outside the palette, a line whose coordinates wrap.
    add(30, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 100, 40);
    add(30, EVENTKIND_LINE, EVENTPHASE_DOWN, 1900, 1400, 40);
    // The span from start to end is -4294966000 across, too wide for 32 bits; reduced to them it
    // would be 1296.
    add(31, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 2147483000, -2147483000, 2);
    add(31, EVENTKIND_LINE, EVENTPHASE_DOWN, -2147483000, 2147483000, 2);
    add(40, EVENTKIND_PEN, EVENTPHASE_DOWN, 1700, 1300, 8);
    add(40, EVENTKIND_PEN, EVENTPHASE_DRAG, 1950, 1450, 8);
}

inline std::string pixelHash(const QImage& image)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Four bytes a pixel are taken for granted, so the image must be in a 32-bit format. The
    // widening comes before the multiplication.
    const auto rowBytes = static_cast<qsizetype>(image.width()) * 4;
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes));
    // Keeps 16 of SHA-256's 64 hex digits; the hashes in the rows have the same length.
    return hash.result().toHex().left(16).toStdString();
}

struct RenderHashRow {
    int frame;
    QSize size;
    bool zoom;
    // The origin differs from 0, 0 only in rows with zoom set, and may be negative.
    int originX;
    int originY;
    bool subWindow;
    bool smooth;
    const char* hash;
};

inline const RenderHashRow RENDER_HASH_ROWS[] = {
    {40, {1000, 750}, false, 0, 0, false, true, "5122bb7f4fbcb260"},
    {40, {1000, 750}, false, 0, 0, false, false, "29dc71c557a7bd2e"},
    {0, {1000, 750}, false, 0, 0, false, true, "fe1798ad57945703"},
    {6, {1000, 750}, false, 0, 0, false, true, "eab95bb7394dc538"},
    {13, {640, 480}, false, 0, 0, true, true, "106f3f3fa6e30628"},
    {22, {1000, 750}, false, 0, 0, true, false, "6d267a599e276805"},
    {40, {2000, 1500}, false, 0, 0, true, true, "e761d7c7efc1f63b"},
    {40, {800, 600}, true, 0, 0, false, true, "be2d0aa541be5091"},
    {40, {800, 600}, true, 700, 500, false, false, "ed5a4427ab9690bc"},
    {25, {800, 600}, true, -300, 900, true, true, "9dbce2bb3ed722c8"},
    {40, {1280, 720}, true, 100, 100, true, true, "8dfab02085222c07"},
    {40, {333, 251}, false, 0, 0, true, true, "6bd55563e708bd90"},
    {40, {7, 5}, false, 0, 0, false, true, "9d2575f257071e26"},
};

}  // namespace mirvane::test
