#include "view/snapshotimage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace mirvane {

namespace {

constexpr int TILE = 64;
constexpr int NIBBLE_COLOURS = 16;
// Byte indices name up to 255 colours; the last value says "the next of the
// tile's other colours", kept after the indices as they are.
constexpr int BYTE_COLOURS = 255;
constexpr std::uint8_t OTHER_COLOUR = 255;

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

// The palette of the tile being packed, behind a hash table of every colour
// the tile has shown: a pixel finds its index, or that it has none, at once.
class TilePalette {
public:
    void reset()
    {
        size_ = 0;
        // A new generation empties the table; a wrapped one must empty it for real.
        if (++generation_ == 0) {
            table_.fill(Slot{});
            generation_ = 1;
        }
    }
    // The colour's index, or -1 when the palette filled up before it came.
    int indexOf(std::uint32_t c)
    {
        for (std::uint32_t i = (c * 0x9E3779B1u) >> (32 - TABLE_BITS);; i = (i + 1) & (TABLE - 1)) {
            Slot& slot = table_[i];
            if (slot.generation != generation_) {
                if (size_ == BYTE_COLOURS) {
                    slot = {c, generation_, OTHER_COLOUR};
                    return -1;
                }
                colours_[static_cast<std::size_t>(size_)] = c;
                slot = {c, generation_, static_cast<std::uint8_t>(size_)};
                return size_++;
            }
            if (slot.colour == c)
                return slot.index == OTHER_COLOUR ? -1 : slot.index;
        }
    }
    int size() const { return size_; }
    const std::uint32_t* colours() const { return colours_.data(); }

private:
    // Twice the pixels of a tile: never full, short probes.
    static constexpr int TABLE_BITS = 13;
    static constexpr std::uint32_t TABLE = 1u << TABLE_BITS;
    static_assert(TABLE >= 2 * TILE * TILE);
    struct Slot {
        std::uint32_t colour = 0;
        std::uint32_t generation = 0;
        std::uint8_t index = 0;
    };
    std::array<Slot, TABLE> table_{};
    std::array<std::uint32_t, BYTE_COLOURS> colours_{};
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
    Tile tile{TileKind::Uniform, first, 0, static_cast<std::uint32_t>(data_.size())};
    if (uniform(image, left, top, w, h, first)) {
        tiles_.push_back(tile);
        return;
    }
    static thread_local TilePalette palette;
    static thread_local std::array<std::uint8_t, TILE * TILE> indices;
    static thread_local std::vector<std::uint32_t> others;
    palette.reset();
    others.clear();
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* p = row(image, top + y) + left;
        std::uint8_t* out = indices.data() + y * w;
        for (int x = 0; x < w; ++x) {
            const int k = palette.indexOf(p[x]);
            if (k < 0) {
                out[x] = OTHER_COLOUR;
                others.push_back(p[x]);
            } else {
                out[x] = static_cast<std::uint8_t>(k);
            }
        }
    }
    const std::size_t at = data_.size();
    const std::size_t pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::uint8_t* in = indices.data();
    if (others.empty() && palette.size() <= NIBBLE_COLOURS) {
        // Two pixels a byte, each row on whole bytes.
        const int rowBytes = (w + 1) / 2;
        data_.resize(at + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h));
        std::uint8_t* out = data_.data() + at;
        for (int y = 0; y < h; ++y, in += w, out += rowBytes) {
            int x = 0;
            for (; x + 1 < w; x += 2)
                out[x / 2] = static_cast<std::uint8_t>(in[x] | (in[x + 1] << 4));
            if (x < w)
                out[x / 2] = in[x];
        }
        tile.kind = TileKind::Nibbles;
        tile.palette = static_cast<std::uint32_t>(palettes_.size());
        palettes_.insert(palettes_.end(), palette.colours(), palette.colours() + palette.size());
        tiles_.push_back(tile);
        return;
    }
    // Smoothed edges blend pens into white and into each other: many shades,
    // most of them few, so a byte a pixel and the rarest colours as they are.
    const std::size_t otherBytes = others.size() * sizeof(std::uint32_t);
    if (pixels + otherBytes + static_cast<std::size_t>(palette.size()) * sizeof(std::uint32_t) <
        pixels * sizeof(std::uint32_t)) {
        data_.resize(at + pixels + otherBytes);
        std::memcpy(data_.data() + at, in, pixels);
        if (otherBytes > 0)  // an empty vector's data may be null, which memcpy may not take
            std::memcpy(data_.data() + at + pixels, others.data(), otherBytes);
        tile.kind = TileKind::Bytes;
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
    case TileKind::Bytes: {
        const std::uint32_t* palette = palettes_.data() + tile.palette;
        const std::uint8_t* in = data_.data() + tile.data;
        const std::uint8_t* other = in + static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        for (int y = top; y < top + h; ++y, in += w) {
            std::uint32_t* out = row(image, y) + left;
            for (int x = 0; x < w; ++x) {
                if (in[x] != OTHER_COLOUR) {
                    out[x] = palette[in[x]];
                } else {
                    std::memcpy(out + x, other, sizeof(std::uint32_t));
                    other += sizeof(std::uint32_t);
                }
            }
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
