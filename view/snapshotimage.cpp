#include "view/snapshotimage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace mirvane {

namespace {

constexpr int TILE = 64;
constexpr int NIBBLE_COLOURS = 16;

const std::uint32_t* row(const QImage& image, int y)
{
    return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
}

std::uint32_t* row(QImage& image, int y)
{
    return reinterpret_cast<std::uint32_t*>(image.scanLine(y));
}

}  // namespace

bool SnapshotImage::packs(const QImage& image)
{
    return !image.isNull() && image.depth() == 32;
}

SnapshotImage SnapshotImage::pack(const QImage& image)
{
    SnapshotImage s;
    s.size_ = image.size();
    s.format_ = image.format();
    if (!packs(image))
        return s;
    const int across = (image.width() + TILE - 1) / TILE;
    const int down = (image.height() + TILE - 1) / TILE;
    s.tiles_.reserve(static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
    s.data_.reserve(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()) / 2);
    for (int top = 0; top < image.height(); top += TILE)
        for (int left = 0; left < image.width(); left += TILE)
            s.packTile(image, left, top, std::min(TILE, image.width() - left), std::min(TILE, image.height() - top));
    s.tiles_.shrink_to_fit();
    s.palettes_.shrink_to_fit();
    s.data_.shrink_to_fit();
    return s;
}

namespace {

// The palette of the tile being packed, with a small direct-mapped cache in
// front of it: most pixels find their index in one probe.
class TilePalette {
public:
    void reset()
    {
        size_ = 0;
        ++generation_;
    }
    // The colour's index, or -1 when the palette is full without it.
    int indexOf(std::uint32_t c)
    {
        Slot& slot = cache_[(c * 0x9E3779B1u) >> 24];
        if (slot.generation == generation_ && slot.colour == c)
            return slot.index;
        int k = 0;
        while (k < size_ && colours_[static_cast<std::size_t>(k)] != c)
            ++k;
        if (k == size_) {
            if (size_ == NIBBLE_COLOURS)
                return -1;
            colours_[static_cast<std::size_t>(size_++)] = c;
        }
        slot = {c, generation_, static_cast<std::uint8_t>(k)};
        return k;
    }
    int size() const { return size_; }
    const std::uint32_t* colours() const { return colours_.data(); }

private:
    static constexpr int CACHE = 256;  // indexed by the top byte of a multiplicative hash
    struct Slot {
        std::uint32_t colour = 0;
        std::uint32_t generation = 0;
        std::uint8_t index = 0;
    };
    std::array<Slot, CACHE> cache_{};
    std::array<std::uint32_t, NIBBLE_COLOURS> colours_{};
    int size_ = 0;
    std::uint32_t generation_ = 0;
};

bool uniform(const QImage& image, int left, int top, int w, int h, std::uint32_t c)
{
    for (int y = top; y < top + h; ++y) {
        const std::uint32_t* p = row(image, y) + left;
        for (int x = 0; x < w; ++x)
            if (p[x] != c)
                return false;
    }
    return true;
}

}  // namespace

void SnapshotImage::packTile(const QImage& image, int left, int top, int w, int h)
{
    const std::uint32_t first = row(image, top)[left];
    Tile tile{TileKind::Uniform, 1, first, 0, static_cast<std::uint32_t>(data_.size())};
    if (uniform(image, left, top, w, h, first)) {
        tiles_.push_back(tile);
        return;
    }
    static thread_local TilePalette palette;
    palette.reset();
    // Two pixels a byte, each row on whole bytes.
    const int rowBytes = (w + 1) / 2;
    const std::size_t at = data_.size();
    data_.resize(at + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h));
    std::uint8_t* out = data_.data() + at;
    bool fits = true;
    for (int y = top; y < top + h && fits; ++y, out += rowBytes) {
        const std::uint32_t* p = row(image, y) + left;
        int x = 0;
        for (; x + 1 < w; x += 2) {
            const int a = palette.indexOf(p[x]);
            const int b = palette.indexOf(p[x + 1]);
            if (a < 0 || b < 0) {
                fits = false;
                break;
            }
            out[x / 2] = static_cast<std::uint8_t>(a | (b << 4));
        }
        if (fits && x < w) {
            const int a = palette.indexOf(p[x]);
            fits = a >= 0;
            out[x / 2] = static_cast<std::uint8_t>(std::max(a, 0));
        }
    }
    if (fits) {
        tile.kind = TileKind::Nibbles;
        tile.colours = static_cast<std::uint8_t>(palette.size());
        tile.palette = static_cast<std::uint32_t>(palettes_.size());
        palettes_.insert(palettes_.end(), palette.colours(), palette.colours() + palette.size());
        tiles_.push_back(tile);
        return;
    }
    // Too many colours: the tile as it is.
    tile.kind = TileKind::Raw;
    const std::size_t pixelRow = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
    data_.resize(at + pixelRow * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(data_.data() + at + pixelRow * static_cast<std::size_t>(y), row(image, top + y) + left, pixelRow);
    tiles_.push_back(tile);
}

void SnapshotImage::unpack(QImage& image) const
{
    if (image.size() != size_ || image.format() != format_ || !packs(image))
        return;
    std::size_t t = 0;
    for (int top = 0; top < image.height(); top += TILE)
        for (int left = 0; left < image.width(); left += TILE)
            unpackTile(tiles_[t++], image, left, top, std::min(TILE, image.width() - left),
                       std::min(TILE, image.height() - top));
}

void SnapshotImage::unpackTile(const Tile& tile, QImage& image, int left, int top, int w, int h) const
{
    switch (tile.kind) {
    case TileKind::Uniform:
        for (int y = top; y < top + h; ++y)
            std::fill_n(row(image, y) + left, w, tile.colour);
        return;
    case TileKind::Nibbles: {
        const std::uint32_t* palette = palettes_.data() + tile.palette;
        const int rowBytes = (w + 1) / 2;
        const std::uint8_t* in = data_.data() + tile.data;
        for (int y = top; y < top + h; ++y, in += rowBytes) {
            std::uint32_t* out = row(image, y) + left;
            for (int x = 0; x + 1 < w; x += 2) {
                const std::uint8_t b = in[x / 2];
                out[x] = palette[b & 0x0f];
                out[x + 1] = palette[b >> 4];
            }
            if (w % 2)
                out[w - 1] = palette[in[w / 2] & 0x0f];
        }
        return;
    }
    case TileKind::Raw: {
        const std::size_t rowBytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
        const std::uint8_t* in = data_.data() + tile.data;
        for (int y = top; y < top + h; ++y, in += rowBytes)
            std::memcpy(row(image, y) + left, in, rowBytes);
        return;
    }
    }
}

std::size_t SnapshotImage::bytes() const
{
    return sizeof(*this) + tiles_.capacity() * sizeof(Tile) + palettes_.capacity() * sizeof(std::uint32_t) +
           data_.capacity();
}

}  // namespace mirvane
