#pragma once

// A window's pixels kept in little room. A board is mostly white with a few
// pen colours, so each tile is stored as one colour, as 4-bit or 8-bit
// indices into its own palette, or, when it holds more colours than that, as
// it is.
// Packing and unpacking give back every pixel exactly.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvane {

class SnapshotImage {
public:
    // Whether pack() takes pixels of this format.
    static bool packs(const QImage& image);
    // The pixels of a 32-bit image.
    static SnapshotImage pack(const QImage& image);
    // Writes the pixels back into an image of the size and format packed.
    void unpack(QImage& image) const;
    // What the picture takes in memory.
    std::size_t bytes() const;
    QSize size() const { return size_; }
    QImage::Format format() const { return format_; }

private:
    enum class TileKind : std::uint8_t { Uniform, Nibbles, Bytes, Raw };
    struct Tile {
        TileKind kind;
        // Uniform: its colour; otherwise where its palette (for indices) and its data start.
        std::uint32_t colour;
        std::uint32_t palette;
        std::uint32_t data;
    };

    void packTile(const QImage& image, int left, int top, int w, int h);
    void unpackTile(const Tile& tile, QImage& image, int left, int top, int w, int h) const;

    QSize size_;
    QImage::Format format_ = QImage::Format_Invalid;
    std::vector<Tile> tiles_;
    std::vector<std::uint32_t> palettes_;
    std::vector<std::uint8_t> data_;
};

}  // namespace mirvane
