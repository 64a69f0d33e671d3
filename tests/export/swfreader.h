#pragma once

// Reads a written movie back into its parts, so that tests check structure:
// header, tags, shapes, placements, actions and buttons. Throws
// std::runtime_error on anything that does not parse.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mirvane::test {

class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit BitReader(const std::vector<std::uint8_t>& v) : BitReader(v.data(), v.size()) {}
    explicit BitReader(std::vector<std::uint8_t>&&) = delete;  // would read freed bytes
    std::uint32_t ubits(int n);
    std::int32_t sbits(int n);
    void align() { bit_ = 0; if (partial_) { ++pos_; partial_ = false; } }
    std::uint8_t u8();
    std::uint16_t u16();
    std::int16_t s16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    std::string string();
    std::vector<std::uint8_t> bytes(std::size_t n);
    std::size_t pos() const { return pos_ + (partial_ ? 1 : 0); }
    bool atEnd() const { return pos() >= size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    int bit_ = 0;
    bool partial_ = false;
};

struct Rect {
    int nbits = 0;
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

struct Matrix {
    bool hasScale = false;
    int scaleBits = 0;
    std::int32_t scaleX = 0x10000, scaleY = 0x10000;
    bool hasRotate = false;
    std::int32_t rotate0 = 0, rotate1 = 0;
    int translateBits = 0;
    std::int32_t translateX = 0, translateY = 0;
};

Rect readRect(BitReader& r);
Matrix readMatrix(BitReader& r);

struct Tag {
    int code = 0;
    bool longHeader = false;
    std::vector<std::uint8_t> body;
};

struct Movie {
    std::string signature;
    int version = 0;
    std::uint32_t fileLength = 0;
    Rect frame;
    std::uint16_t rate = 0;  // 8.8
    std::uint16_t frameCount = 0;
    std::vector<Tag> tags;   // End included

    // The tags of each frame, ShowFrame last. Throws when tags other than End follow the last ShowFrame.
    std::vector<std::vector<const Tag*>> frames() const;
    std::vector<const Tag*> withCode(int code) const;
};

// The file's bytes; the length in the header must match them.
Movie readMovie(const std::vector<std::uint8_t>& file);
Movie readMovieFile(const std::string& path);

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

struct FillStyle {
    int type = 0;
    Rgba color;
    int bitmapId = 0;
    Matrix matrix;
};

struct LineStyle {
    int width = 0;
    Rgba color;
};

struct ShapeRecord {
    enum Kind { STYLE_CHANGE, STRAIGHT, CURVED, END } kind = END;
    // StyleChange
    bool hasMove = false, hasFill0 = false, hasFill1 = false, hasLine = false, newStyles = false;
    std::int32_t moveX = 0, moveY = 0;
    int fill0 = 0, fill1 = 0, line = 0;
    // edges
    int bits = 0;
    bool general = false, vertical = false;
    std::int32_t dx = 0, dy = 0;                 // straight
    std::int32_t cdx = 0, cdy = 0, adx = 0, ady = 0;  // curved
};

struct Shape {
    int id = 0;
    Rect bounds;
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    int fillBits = 0, lineBits = 0;
    std::vector<ShapeRecord> records;
};
Shape readDefineShape3(const Tag& tag);

struct Place {
    int flags = 0;
    bool move = false;
    int depth = 0;
    std::optional<int> characterId;
    std::optional<Matrix> matrix;
    std::optional<int> ratio;
};
Place readPlaceObject2(const Tag& tag);

struct StreamHead {
    int playbackRate = 0, playbackSize = 0, playbackType = 0, compression = 0;
    int streamRate = 0, streamSize = 0, streamType = 0;
    int sampleCount = 0;
    std::optional<int> latencySeek;  // MP3 streams only
};
// Strict: an MP3 stream's head must end with its LatencySeek, and nothing may follow.
StreamHead readSoundStreamHead2(const Tag& tag);

// One MPEG audio Layer III frame inside a sound block.
struct Mp3Frame {
    int version = 0;        // 1, 2 or 25 (MPEG 2.5)
    int sampleRate = 0;
    int bitrate = 0;        // kbit/s
    int bytes = 0;
    int samples = 0;
    bool mono = false;
    int mainDataBegin = 0;  // bytes of earlier frames it draws on; 0 starts cleanly
};

struct StreamBlock {
    int sampleCount = 0;
    int seekSamples = 0;
    std::vector<Mp3Frame> frames;
    std::vector<std::uint8_t> mp3;  // the frames' bytes
};
// Strict: the MP3 data must be whole frames, the first on the block's first
// byte, and SampleCount must equal the samples they hold.
StreamBlock readMp3StreamBlock(const Tag& tag);

struct Action {
    int code = 0;
    std::vector<std::uint8_t> payload;
    std::string pushed;       // ActionPush: the string
    int branch = 0;           // ActionIf
    int frame = 0;            // ActionGotoFrame
    int playFlag = 0;         // ActionGotoFrame2
};
// Up to and including the end flag, which is not returned; *consumed counts it.
std::vector<Action> readActions(const std::uint8_t* data, std::size_t size, std::size_t* consumed = nullptr);
std::vector<Action> readDoAction(const Tag& tag);
std::vector<std::string> pushedStrings(const std::vector<Action>& actions);

struct ButtonRecord {
    int states = 0;
    int characterId = 0;
    int layer = 0;
    Matrix matrix;
    int cxform = 0;  // the colour transform's first byte
};

struct Button {
    int id = 0;
    bool trackAsMenu = false;
    int actionOffset = 0;
    std::vector<ButtonRecord> records;
    int conditions = 0;  // first byte high
    int condActionSize = 0;
    std::vector<Action> actions;
};
Button readDefineButton2(const Tag& tag);

}  // namespace mirvane::test
