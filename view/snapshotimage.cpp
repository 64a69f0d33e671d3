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
    for (int top = 0; top < image.height(); top += TILE)
        for (int left = 0; left < image.width(); left += TILE)
            s.packTile(image, left, top, std::min(TILE, image.width() - left), std::min(TILE, image.height() - top));
    s.tiles_.shrink_to_fit();
    s.palettes_.shrink_to_fit();
    s.data_.shrink_to_fit();
    return s;
}

void SnapshotImage::packTile(const QImage& image, int left, int top, int w, int h)
{
    std::array<std::uint32_t, NIBBLE_COLOURS> palette{};
    std::array<std::uint8_t, TILE * TILE> indices;
    int colours = 0;
    std::uint32_t last = 0;
    std::uint8_t lastIndex = 0;
    bool fits = true;
    std::size_t n = 0;
    for (int y = top; y < top + h && fits; ++y) {
        const std::uint32_t* p = row(image, y) + left;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = p[x];
            // Neighbours share their colour far more often than not.
            if (colours == 0 || c != last) {
                int k = 0;
                while (k < colours && palette[static_cast<std::size_t>(k)] != c)
                    ++k;
                if (k == colours) {
                    if (colours == NIBBLE_COLOURS) {
                        fits = false;
                        break;
                    }
                    palette[static_cast<std::size_t>(colours++)] = c;
                }
                last = c;
                lastIndex = static_cast<std::uint8_t>(k);
            }
            indices[n++] = lastIndex;
        }
    }
    Tile tile{TileKind::Raw, 0, 0, 0, static_cast<std::uint32_t>(data_.size())};
    if (fits && colours == 1) {
        tile.kind = TileKind::Uniform;
        tile.colour = palette[0];
        tiles_.push_back(tile);
        return;
    }
    if (fits) {
        tile.kind = TileKind::Nibbles;
        tile.colours = static_cast<std::uint8_t>(colours);
        tile.palette = static_cast<std::uint32_t>(palettes_.size());
        palettes_.insert(palettes_.end(), palette.begin(), palette.begin() + colours);
        // Two pixels a byte, each row on whole bytes.
        const int rowBytes = (w + 1) / 2;
        const std::size_t at = data_.size();
        data_.resize(at + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h), 0);
        std::uint8_t* out = data_.data() + at;
        for (int y = 0; y < h; ++y, out += rowBytes) {
            const std::uint8_t* in = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
            for (int x = 0; x + 1 < w; x += 2)
                out[x / 2] = static_cast<std::uint8_t>(in[x] | (in[x + 1] << 4));
            if (w % 2)
                out[w / 2] = in[w - 1];
        }
        tiles_.push_back(tile);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
    const std::size_t at = data_.size();
    data_.resize(at + rowBytes * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(data_.data() + at + rowBytes * static_cast<std::size_t>(y), row(image, top + y) + left, rowBytes);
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
