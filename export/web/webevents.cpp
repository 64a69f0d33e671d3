#include "export/web/webevents.h"

#include "model/board.h"

namespace mirvane {

namespace {

constexpr int HEAD_FRAME = 0x40;
constexpr int HEAD_COLOR = 0x80;
constexpr int FIRST_COLOR = 1;  // black, what most boards begin with

void putUnsigned(std::uint64_t v, std::vector<std::uint8_t>& out)
{
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void putSigned(std::int64_t v, std::vector<std::uint8_t>& out)
{
    putUnsigned(v < 0 ? (static_cast<std::uint64_t>(-(v + 1)) << 1) | 1 : static_cast<std::uint64_t>(v) << 1, out);
}

// The kinds the player knows; anything else, 8 included, draws nothing and
// only counts as a partner point by its phase.
int kindCode(int kind)
{
    return kind >= EVENTKIND_PEN && kind <= EVENTKIND_IMAGE && kind != 8 ? kind : 0;
}

int phaseCode(int phase)
{
    // Outside the table a phase is neither a placed nor a dragged point, as none is.
    return phase >= EVENTPHASE_NONE && phase <= EVENTPHASE_UP ? phase : EVENTPHASE_NONE;
}

}  // namespace

void packBoardEvents(const Board& board, const PictureNumber& pictureNumber, std::vector<std::uint8_t>& out)
{
    std::int64_t frame = 0;
    std::int64_t color = FIRST_COLOR;
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (const Event& e : board) {
        const int kind = kindCode(e.kind);
        const int phase = phaseCode(e.phase);
        int head = kind | phase << 4;
        if (e.frame != frame)
            head |= HEAD_FRAME;
        if (e.color != color)
            head |= HEAD_COLOR;
        out.push_back(static_cast<std::uint8_t>(head));
        if (head & HEAD_FRAME)
            putSigned(e.frame - frame, out);
        if (head & HEAD_COLOR)
            putSigned(e.color, out);
        putSigned(e.x - x, out);
        putSigned(e.y - y, out);
        if (kind == EVENTKIND_IMAGE && phase == EVENTPHASE_DOWN) {
            putSigned(e.width, out);
            putSigned(e.height, out);
            const std::shared_ptr<QImage> picture = e.image.get();
            putUnsigned(static_cast<std::uint64_t>(pictureNumber(picture.get()) + 1), out);
        }
        frame = e.frame;
        color = e.color;
        x = e.x;
        y = e.y;
    }
}

}  // namespace mirvane
