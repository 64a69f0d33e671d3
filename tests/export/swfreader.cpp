#include "tests/export/swfreader.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mirvane::test {

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error(what);
}

}  // namespace

std::uint32_t BitReader::ubits(int n)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
        if (pos_ >= size_)
            fail("bits past the end");
        const int bit = (data_[pos_] >> (7 - bit_)) & 1;
        v = (v << 1) | static_cast<std::uint32_t>(bit);
        partial_ = true;
        if (++bit_ == 8) {
            bit_ = 0;
            ++pos_;
            partial_ = false;
        }
    }
    return v;
}

std::int32_t BitReader::sbits(int n)
{
    if (n == 0)
        return 0;
    const std::uint32_t v = ubits(n);
    if (n < 32 && (v >> (n - 1)) & 1)
        return static_cast<std::int32_t>(v | ~((1u << n) - 1));
    return static_cast<std::int32_t>(v);
}

std::uint8_t BitReader::u8()
{
    align();
    if (pos_ >= size_)
        fail("byte past the end");
    return data_[pos_++];
}

std::uint16_t BitReader::u16()
{
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | u8() << 8);
}

std::uint32_t BitReader::u32()
{
    const std::uint32_t lo = u16();
    return lo | static_cast<std::uint32_t>(u16()) << 16;
}

std::string BitReader::string()
{
    std::string s;
    for (char c; (c = static_cast<char>(u8())) != 0;)
        s.push_back(c);
    return s;
}

std::vector<std::uint8_t> BitReader::bytes(std::size_t n)
{
    align();
    if (n > size_ - pos_)
        fail("bytes past the end");
    std::vector<std::uint8_t> v(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return v;
}

Rect readRect(BitReader& r)
{
    r.align();
    Rect rect;
    rect.nbits = static_cast<int>(r.ubits(5));
    rect.xMin = r.sbits(rect.nbits);
    rect.xMax = r.sbits(rect.nbits);
    rect.yMin = r.sbits(rect.nbits);
    rect.yMax = r.sbits(rect.nbits);
    r.align();
    return rect;
}

Matrix readMatrix(BitReader& r)
{
    r.align();
    Matrix m;
    m.hasScale = r.ubits(1);
    if (m.hasScale) {
        m.scaleBits = static_cast<int>(r.ubits(5));
        m.scaleX = r.sbits(m.scaleBits);
        m.scaleY = r.sbits(m.scaleBits);
    }
    m.hasRotate = r.ubits(1);
    if (m.hasRotate) {
        const int n = static_cast<int>(r.ubits(5));
        m.rotate0 = r.sbits(n);
        m.rotate1 = r.sbits(n);
    }
    m.translateBits = static_cast<int>(r.ubits(5));
    m.translateX = r.sbits(m.translateBits);
    m.translateY = r.sbits(m.translateBits);
    r.align();
    return m;
}

std::vector<std::vector<const Tag*>> Movie::frames() const
{
    std::vector<std::vector<const Tag*>> result(1);
    for (const Tag& t : tags) {
        if (t.code == 0)
            break;
        result.back().push_back(&t);
        if (t.code == 1)
            result.emplace_back();
    }
    // Only the End tag may follow the last ShowFrame: a player never shows anything after it.
    if (!result.back().empty())
        fail("tags after the last ShowFrame");
    result.pop_back();
    return result;
}

std::vector<const Tag*> Movie::withCode(int code) const
{
    std::vector<const Tag*> result;
    for (const Tag& t : tags)
        if (t.code == code)
            result.push_back(&t);
    return result;
}

Movie readMovie(const std::vector<std::uint8_t>& file)
{
    BitReader r(file);
    Movie m;
    m.signature = std::string(file.begin(), file.begin() + std::min<std::size_t>(3, file.size()));
    r.bytes(3);
    m.version = r.u8();
    m.fileLength = r.u32();
    if (m.fileLength != file.size())
        fail("header length " + std::to_string(m.fileLength) + ", file " + std::to_string(file.size()));
    m.frame = readRect(r);
    m.rate = r.u16();
    m.frameCount = r.u16();
    while (!r.atEnd()) {
        const std::uint16_t head = r.u16();
        Tag t;
        t.code = head >> 6;
        std::uint32_t length = head & 0x3f;
        if (length == 0x3f) {
            length = r.u32();
            t.longHeader = true;
        }
        t.body = r.bytes(length);
        m.tags.push_back(std::move(t));
        if (m.tags.back().code == 0)
            break;
    }
    if (m.tags.empty() || m.tags.back().code != 0 || !r.atEnd())
        fail("the End tag is not the last thing in the file");
    return m;
}

Movie readMovieFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    return readMovie(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

namespace {

Rgba readRgba(BitReader& r)
{
    Rgba c;
    c.r = r.u8();
    c.g = r.u8();
    c.b = r.u8();
    c.a = r.u8();
    return c;
}

int styleCount(BitReader& r)
{
    const int n = r.u8();
    return n == 0xff ? r.u16() : n;
}

}  // namespace

Shape readDefineShape3(const Tag& tag)
{
    if (tag.code != 32)
        fail("not a DefineShape3");
    BitReader r(tag.body);
    Shape s;
    s.id = r.u16();
    s.bounds = readRect(r);
    for (int i = styleCount(r); i > 0; --i) {
        FillStyle f;
        f.type = r.u8();
        if (f.type == 0x00) {
            f.color = readRgba(r);
        } else if (f.type >= 0x40 && f.type <= 0x43) {
            f.bitmapId = r.u16();
            f.matrix = readMatrix(r);
        } else {
            fail("fill style type " + std::to_string(f.type));
        }
        s.fills.push_back(f);
    }
    for (int i = styleCount(r); i > 0; --i) {
        LineStyle l;
        l.width = r.u16();
        l.color = readRgba(r);
        s.lines.push_back(l);
    }
    s.fillBits = static_cast<int>(r.ubits(4));
    s.lineBits = static_cast<int>(r.ubits(4));
    for (;;) {
        ShapeRecord rec;
        if (r.ubits(1) == 0) {
            const std::uint32_t flags = r.ubits(5);
            if (flags == 0) {
                rec.kind = ShapeRecord::END;
                s.records.push_back(rec);
                break;
            }
            rec.kind = ShapeRecord::STYLE_CHANGE;
            rec.newStyles = flags & 0x10;
            rec.hasLine = flags & 0x08;
            rec.hasFill1 = flags & 0x04;
            rec.hasFill0 = flags & 0x02;
            rec.hasMove = flags & 0x01;
            if (rec.newStyles)
                fail("new styles in a StyleChange");
            if (rec.hasMove) {
                const int n = static_cast<int>(r.ubits(5));
                rec.moveX = r.sbits(n);
                rec.moveY = r.sbits(n);
            }
            if (rec.hasFill0)
                rec.fill0 = static_cast<int>(r.ubits(s.fillBits));
            if (rec.hasFill1)
                rec.fill1 = static_cast<int>(r.ubits(s.fillBits));
            if (rec.hasLine)
                rec.line = static_cast<int>(r.ubits(s.lineBits));
            if (rec.fill0 > static_cast<int>(s.fills.size()) || rec.fill1 > static_cast<int>(s.fills.size()) ||
                rec.line > static_cast<int>(s.lines.size()))
                fail("a style index past the shape's styles");
        } else if (r.ubits(1) == 1) {
            rec.kind = ShapeRecord::STRAIGHT;
            rec.bits = static_cast<int>(r.ubits(4)) + 2;
            rec.general = r.ubits(1);
            if (rec.general) {
                rec.dx = r.sbits(rec.bits);
                rec.dy = r.sbits(rec.bits);
            } else {
                rec.vertical = r.ubits(1);
                (rec.vertical ? rec.dy : rec.dx) = r.sbits(rec.bits);
            }
        } else {
            rec.kind = ShapeRecord::CURVED;
            rec.bits = static_cast<int>(r.ubits(4)) + 2;
            rec.cdx = r.sbits(rec.bits);
            rec.cdy = r.sbits(rec.bits);
            rec.adx = r.sbits(rec.bits);
            rec.ady = r.sbits(rec.bits);
        }
        s.records.push_back(rec);
    }
    r.align();
    if (!r.atEnd())
        fail("bytes after EndShape");
    return s;
}

Place readPlaceObject2(const Tag& tag)
{
    if (tag.code != 26)
        fail("not a PlaceObject2");
    BitReader r(tag.body);
    Place p;
    p.flags = r.u8();
    p.move = p.flags & 0x01;
    p.depth = r.u16();
    if (p.flags & 0x02)
        p.characterId = r.u16();
    if (p.flags & 0x04)
        p.matrix = readMatrix(r);
    if (p.flags & 0x08)
        fail("colour transform in PlaceObject2");
    if (p.flags & 0x10)
        p.ratio = r.u16();
    if (p.flags & 0xe0)
        fail("name, clip depth or clip actions in PlaceObject2");
    if (!r.atEnd())
        fail("bytes after PlaceObject2");
    return p;
}

StreamHead readSoundStreamHead2(const Tag& tag)
{
    if (tag.code != 45)
        fail("not a SoundStreamHead2");
    BitReader r(tag.body);
    StreamHead h;
    if (r.ubits(4) != 0)
        fail("reserved bits set in SoundStreamHead2");
    h.playbackRate = static_cast<int>(r.ubits(2));
    h.playbackSize = static_cast<int>(r.ubits(1));
    h.playbackType = static_cast<int>(r.ubits(1));
    h.compression = static_cast<int>(r.ubits(4));
    h.streamRate = static_cast<int>(r.ubits(2));
    h.streamSize = static_cast<int>(r.ubits(1));
    h.streamType = static_cast<int>(r.ubits(1));
    h.sampleCount = r.u16();
    if (h.compression == 2) {
        if (r.atEnd())
            fail("MP3 SoundStreamHead2 without LatencySeek");
        h.latencySeek = r.s16();
    }
    if (!r.atEnd())
        fail("bytes after SoundStreamHead2");
    return h;
}

namespace {

// Layer III frame header and the start of its side information.
Mp3Frame readMp3Frame(const std::uint8_t* data, std::size_t size)
{
    BitReader r(data, size);
    if (r.ubits(11) != 0x7ff)
        fail("no MP3 frame header");
    const std::uint32_t version = r.ubits(2);
    if (r.ubits(2) != 1)
        fail("not Layer III");
    const bool crc = r.ubits(1) == 0;
    const std::uint32_t bitrateIndex = r.ubits(4);
    const std::uint32_t rateIndex = r.ubits(2);
    const std::uint32_t padding = r.ubits(1);
    r.ubits(1);
    const std::uint32_t mode = r.ubits(2);
    r.ubits(6);
    if (version == 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
        fail("a reserved or free-format MP3 header");
    static const int mpeg1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static const int rates[] = {44100, 48000, 32000};
    Mp3Frame f;
    f.version = version == 3 ? 1 : version == 2 ? 2 : 25;
    f.bitrate = (f.version == 1 ? mpeg1 : mpeg2)[bitrateIndex];
    f.sampleRate = rates[rateIndex] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
    f.samples = f.version == 1 ? 1152 : 576;
    f.bytes = (f.version == 1 ? 144 : 72) * f.bitrate * 1000 / f.sampleRate + static_cast<int>(padding);
    f.mono = mode == 3;
    if (crc)
        r.u16();
    f.mainDataBegin = static_cast<int>(r.ubits(f.version == 1 ? 9 : 8));
    if (static_cast<std::size_t>(f.bytes) > size)
        fail("an MP3 frame cut off by the block's end");
    return f;
}

}  // namespace

StreamBlock readMp3StreamBlock(const Tag& tag)
{
    if (tag.code != 19)
        fail("not a SoundStreamBlock");
    BitReader r(tag.body);
    StreamBlock b;
    b.sampleCount = r.u16();
    b.seekSamples = r.s16();
    b.mp3.assign(tag.body.begin() + 4, tag.body.end());
    int samples = 0;
    for (std::size_t at = 0; at < b.mp3.size(); at += static_cast<std::size_t>(b.frames.back().bytes)) {
        b.frames.push_back(readMp3Frame(b.mp3.data() + at, b.mp3.size() - at));
        samples += b.frames.back().samples;
    }
    if (samples != b.sampleCount)
        fail("SampleCount " + std::to_string(b.sampleCount) + ", frames hold " + std::to_string(samples));
    return b;
}

std::vector<Action> readActions(const std::uint8_t* data, std::size_t size, std::size_t* consumed)
{
    BitReader r(data, size);
    std::vector<Action> actions;
    for (;;) {
        Action a;
        a.code = r.u8();
        if (a.code == 0)
            break;
        if (a.code >= 0x80)
            a.payload = r.bytes(r.u16());
        BitReader p(a.payload);
        if (a.code == 0x96) {
            if (p.u8() != 0)
                fail("ActionPush of something other than a string");
            a.pushed = p.string();
        } else if (a.code == 0x9D) {
            a.branch = p.s16();
        } else if (a.code == 0x81) {
            a.frame = p.u16();
        } else if (a.code == 0x9F) {
            a.playFlag = p.u8();
        }
        if (a.code >= 0x80 && !p.atEnd())
            fail("action " + std::to_string(a.code) + " longer than its fields");
        actions.push_back(a);
    }
    if (consumed)
        *consumed = r.pos();
    return actions;
}

std::vector<Action> readDoAction(const Tag& tag)
{
    if (tag.code != 12)
        fail("not a DoAction");
    std::size_t used = 0;
    std::vector<Action> a = readActions(tag.body.data(), tag.body.size(), &used);
    if (used != tag.body.size())
        fail("bytes after the actions' end flag");
    return a;
}

std::vector<std::string> pushedStrings(const std::vector<Action>& actions)
{
    std::vector<std::string> s;
    for (const Action& a : actions)
        if (a.code == 0x96)
            s.push_back(a.pushed);
    return s;
}

Button readDefineButton2(const Tag& tag)
{
    if (tag.code != 34)
        fail("not a DefineButton2");
    BitReader r(tag.body);
    Button b;
    b.id = r.u16();
    b.trackAsMenu = r.u8() & 1;
    const std::size_t offsetAt = r.pos();
    b.actionOffset = r.u16();
    for (;;) {
        const int flags = r.u8();
        if (flags == 0)
            break;
        ButtonRecord rec;
        rec.states = flags;
        rec.characterId = r.u16();
        rec.layer = r.u16();
        rec.matrix = readMatrix(r);
        rec.cxform = r.u8();
        if (rec.cxform & 0xc0)
            fail("colour transform with terms");
        b.records.push_back(rec);
    }
    if (b.actionOffset != 0) {
        if (offsetAt + static_cast<std::size_t>(b.actionOffset) != r.pos())
            fail("ActionOffset does not point at the first condition");
        b.condActionSize = r.u16();
        b.conditions = r.u8() << 8;
        b.conditions |= r.u8();
        const std::size_t at = r.pos();
        std::size_t used = 0;
        b.actions = readActions(tag.body.data() + at, tag.body.size() - at, &used);
        if (at + used != tag.body.size())
            fail("bytes after the button's actions");
    }
    return b;
}

}  // namespace mirvane::test
