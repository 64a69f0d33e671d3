#include "export/swf/bitwriter.h"
#include "export/swf/swfactions.h"
#include "export/swf/swfbutton.h"
#include "export/swf/swfmovie.h"
#include "export/swf/swfrecords.h"
#include "export/swf/swfshape.h"
#include "tests/export/swfreader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

using namespace mirvane::swf;
using mirvane::test::BitReader;

namespace {

std::vector<std::uint8_t> hex(const char* h)
{
    const QByteArray b = QByteArray::fromHex(h);
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

TEST(BitCounts, UnsignedAndSignedFieldsTakeTheFewestBits)
{
    struct Row {
        std::int64_t v;
        int ubits;  // -1: not an unsigned value
        int sbits;
    };
    const Row rows[] = {
        {0, 0, 0},        {1, 1, 2},         {2, 2, 3},          {-1, -1, 1},       {-2, -1, 2},
        {63, 6, 7},       {-64, -1, 7},      {64, 7, 8},         {255, 8, 9},       {256, 9, 10},
        {65535, 16, 17},  {-65536, -1, 17},  {65536, 17, 18},    {INT32_MAX, 31, 32}, {INT32_MIN, -1, 32},
        {0xffffffffLL, 32, 33},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.v);
        if (r.ubits >= 0) {
            EXPECT_EQ(countUBits(static_cast<std::uint32_t>(r.v)), r.ubits);
        }
        EXPECT_EQ(countSBits(r.v), r.sbits);
    }
}

TEST(BitWriter, PacksFieldsMostSignificantBitFirstAndAlignsBytes)
{
    struct Row {
        const char* name;
        void (*write)(BitWriter&);
        const char* bytes;
    };
    const Row rows[] = {
        {"3 unsigned bits", [](BitWriter& w) { w.writeUBits(3, 5); }, "a0"},
        {"4 signed bits", [](BitWriter& w) { w.writeSBits(4, -3); }, "d0"},
        {"3.125 as 19-bit 16.16", [](BitWriter& w) { w.writeFBits(19, 204800); }, "640000"},
        {"-1.5 as 18-bit 16.16", [](BitWriter& w) { w.writeFBits(18, -98304); }, "a00000"},
        {"32 bits", [](BitWriter& w) { w.writeUBits(32, 0x89abcdef); }, "89abcdef"},
        {"a byte field starts on the next byte", [](BitWriter& w) { w.writeUBits(3, 7); w.writeU16(0x1234); }, "e03412"},
        {"fields across bytes", [](BitWriter& w) { w.writeUBits(5, 1); w.writeSBits(7, -1); w.writeUBits(4, 9); }, "0ff9"},
        {"little-endian words", [](BitWriter& w) { w.writeU32(0x01020304); w.writeS16(-2); }, "04030201feff"},
        {"a string and its zero", [](BitWriter& w) { w.writeString("ab"); }, "616200"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        BitWriter w;
        r.write(w);
        EXPECT_EQ(w.bytes(), hex(r.bytes));
    }
}

TEST(Records, RectTakesTheBitsOfItsWidestField)
{
    struct Row {
        SwfRect rect;
        int nbits;
        const char* bytes;
    };
    const Row rows[] = {
        {{0, 0, 0, 0}, 0, "00"},
        {{0, 10000, 0, 7800}, 15, "780004e200000f3c00"},  // the movie's frame
        {{-20000, 5, 0, 0}, 16, "858f00002800000000"},      // xMin widest
        {{0, 40000, -1, 3}, 17, "8800013881ffff000180"},    // xMax widest
        {{0, 2, -70000, 0}, 18, "90000000015dd2000000"},    // yMin widest
        {{1, 0, 0, -65536}, 17, "88000400000000800000"},    // yMax widest
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        BitWriter w;
        writeRect(w, r.rect);
        EXPECT_EQ(w.bytes(), hex(r.bytes));
        const std::vector<std::uint8_t> bytes = hex(r.bytes);
        BitReader in(bytes);
        const auto back = mirvane::test::readRect(in);
        EXPECT_EQ(back.nbits, r.nbits);
        EXPECT_EQ(back.xMin, r.rect.xMin);
        EXPECT_EQ(back.xMax, r.rect.xMax);
        EXPECT_EQ(back.yMin, r.rect.yMin);
        EXPECT_EQ(back.yMax, r.rect.yMax);
    }
}

TEST(Records, MatrixTakesTheFewestBitsForScaleAndTranslation)
{
    struct Row {
        SwfMatrix m;
        const char* bytes;
    };
    auto scaled = [](std::int32_t sx, std::int32_t sy, std::int32_t tx, std::int32_t ty) {
        SwfMatrix m = SwfMatrix::translation(tx, ty);
        m.hasScale = true;
        m.scaleX = sx;
        m.scaleY = sy;
        return m;
    };
    const Row rows[] = {
        {SwfMatrix::identity(), "00"},
        {SwfMatrix::translation(25000, 25000), "20c350c350"},   // the hidden pointer
        {SwfMatrix::translation(-1, 4700), "1dfffa4b80"},       // y widest
        {scaled(204800, 204800, 2500, 2000), "cd900032000353887d00"},  // a picture's fill
        {scaled(-65536, 3, 0, 0), "c60000000300"},              // scale x widest
        {scaled(1, 300000, -8, 0), "d00000524f804800"},         // scale y widest
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.bytes);
        BitWriter w;
        writeMatrix(w, r.m);
        EXPECT_EQ(w.bytes(), hex(r.bytes));
        const std::vector<std::uint8_t> bytes = hex(r.bytes);
        BitReader in(bytes);
        const auto back = mirvane::test::readMatrix(in);
        EXPECT_EQ(back.hasScale, r.m.hasScale);
        EXPECT_EQ(back.scaleX, r.m.scaleX);
        EXPECT_EQ(back.scaleY, r.m.scaleY);
        EXPECT_EQ(back.translateX, r.m.translateX);
        EXPECT_EQ(back.translateY, r.m.translateY);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(Records, FixedPointFormsTruncate)
{
    EXPECT_EQ(toFixed8(10.0), 0x0a00);
    EXPECT_EQ(toFixed8(12.5), 0x0c80);
    EXPECT_EQ(toFixed8(0.999), 0x00ff);
    EXPECT_EQ(toFixed16(3.125), 204800);
    EXPECT_EQ(toFixed16(-1.5), -98304);
    EXPECT_EQ(toFixed16(1.0 / 65536 * 0.5), 0);
    BitWriter w;
    writeCxformWithAlphaNoTerms(w);
    EXPECT_EQ(w.bytes(), hex("00"));
}

TEST(SwfMovie, TagsBelow63BytesHaveShortHeadersAndLongerOnesLong)
{
    SwfMovie movie;
    const std::uint8_t body[70] = {};
    movie.add(TAG_SOUND_STREAM_BLOCK, body, 62);
    movie.add(TAG_SOUND_STREAM_BLOCK, body, 63);
    movie.add(TAG_SOUND_STREAM_BLOCK, body, 0);
    movie.add(showFrameTag());
    const auto file = movie.fileBytes(10000, 7800, 10);
    const auto m = mirvane::test::readMovie(file);
    ASSERT_EQ(m.tags.size(), 5u);
    EXPECT_FALSE(m.tags[0].longHeader);
    EXPECT_EQ(m.tags[0].body.size(), 62u);
    EXPECT_TRUE(m.tags[1].longHeader);
    EXPECT_EQ(m.tags[1].body.size(), 63u);
    EXPECT_FALSE(m.tags[2].longHeader);
    // The first tag's header: code 19, length 62.
    const std::size_t headerEnd = 3 + 1 + 4 + 9 + 2 + 2;
    EXPECT_EQ(file[headerEnd], (19 << 6 | 62) & 0xff);
    EXPECT_EQ(file[headerEnd + 1], (19 << 6 | 62) >> 8);
    EXPECT_EQ(m.tags.back().code, TAG_END);
}

// A tag completed later goes in where its place was taken, short or long, and
// leaves the frame count and every other tag as they were.
TEST(SwfMovie, AnInsertedTagLandsAtItsPlaceAndTheFileStaysWhole)
{
    SwfMovie movie;
    const std::uint8_t body[80] = {1, 2, 3};
    movie.add(setBackgroundColorTag(255, 255, 255));
    const std::size_t first = movie.tagBytes();
    movie.add(showFrameTag());
    const std::size_t second = movie.tagBytes();
    movie.add(TAG_DO_ACTION, body, 1);
    movie.add(showFrameTag());
    movie.insert({{first, TAG_SOUND_STREAM_BLOCK, body, 3}, {second, TAG_SOUND_STREAM_BLOCK, body, 70}});
    movie.insert({});
    const auto m = mirvane::test::readMovie(movie.fileBytes(10000, 7800, 10));
    EXPECT_EQ(m.frameCount, 2);
    std::vector<int> codes;
    for (const auto& t : m.tags)
        codes.push_back(t.code);
    EXPECT_EQ(codes, (std::vector<int>{TAG_SET_BACKGROUND_COLOR, TAG_SOUND_STREAM_BLOCK, TAG_SHOW_FRAME,
                                       TAG_SOUND_STREAM_BLOCK, TAG_DO_ACTION, TAG_SHOW_FRAME, TAG_END}));
    EXPECT_EQ(m.tags[1].body, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(m.tags[3].longHeader);
    EXPECT_EQ(m.tags[3].body.size(), 70u);
}

TEST(SwfMovie, HeaderHoldsSignatureVersionLengthFrameRateAndFrameCount)
{
    SwfMovie movie;
    movie.add(setBackgroundColorTag(255, 255, 255));
    movie.add(showFrameTag());
    movie.add(showFrameTag());
    const auto file = movie.fileBytes(10000, 7800, 10);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 21),
              hex("465753" "04" "20000000" "780004e200000f3c00" "000a" "0200"));
    const auto m = mirvane::test::readMovie(file);
    EXPECT_EQ(m.signature, "FWS");
    EXPECT_EQ(m.version, 4);
    EXPECT_EQ(m.fileLength, file.size());
    EXPECT_EQ(m.frame.nbits, 15);
    EXPECT_EQ(m.frame.xMax, 10000);
    EXPECT_EQ(m.frame.yMax, 7800);
    EXPECT_EQ(m.rate, 0x0a00);
    EXPECT_EQ(m.frameCount, 2);
    EXPECT_EQ(movie.frameCount(), 2);
}

TEST(SwfMovie, CharacterIdsCountFromOneInEveryMovie)
{
    for (int movieNo = 0; movieNo < 2; ++movieNo) {
        SwfMovie movie;
        SwfShape shape(movie, SwfRect{});
        SwfButton button(movie, true);
        EXPECT_EQ(movie.takeCharacterId(), 3);
        SwfShape later(movie, SwfRect{});
        EXPECT_EQ(shape.characterId(), 1);
        EXPECT_EQ(button.characterId(), 2);
        EXPECT_EQ(later.characterId(), 4);
        QTemporaryDir dir;
        QString error;
        EXPECT_TRUE(movie.write(dir.filePath("m.swf"), 100, 100, 10, &error)) << error.toStdString();
    }
}

TEST(SwfMovie, AFailedWriteReportsWhyAndLeavesAnEarlierFileAlone)
{
    QTemporaryDir dir;
    SwfMovie movie;
    movie.add(showFrameTag());
    QString error;
    EXPECT_FALSE(movie.write(dir.filePath("no/such/dir/m.swf"), 100, 100, 10, &error));
    EXPECT_TRUE(error.startsWith("Could not write m.swf: ")) << error.toStdString();

    // A movie the format cannot hold is refused rather than wrapped around.
    const QString path = dir.filePath("old.swf");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    SwfMovie huge;
    for (int i = 0; i <= SWF_MAX_FRAMES; ++i)
        huge.add(showFrameTag());
    EXPECT_FALSE(huge.write(path, 100, 100, 10, &error));
    EXPECT_TRUE(error.contains("65536 frames")) << error.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "earlier");
}

TEST(SwfShape, RecordsUseMinimalBitsAndSplitEdgesTooLongForOneRecord)
{
    SwfMovie movie;
    SwfShape s(movie, SwfRect{0, 10000, 0, 7800});
    EXPECT_EQ(s.addFillStyle(SwfRgba{255, 255, 255, 255}), 1);
    EXPECT_EQ(s.addFillStyle(SwfRgba{155, 155, 155, 255}), 2);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(s.addLineStyle(30, SwfRgba{1, 2, 3, 255}), i + 1);
    s.finishStyles();
    SwfStyleChange c;
    c.hasLineStyle = true;
    c.lineStyle = 20;
    c.hasFillStyle0 = true;
    c.fillStyle0 = 2;
    c.moveX = 5353;
    c.moveY = -4103;
    s.addStyleChange(c);
    s.addStraightEdge(5, 0);
    s.addStraightEdge(0, 0);
    s.addStraightEdge(-3, 65535);
    s.addStraightEdge(200000, 0);
    s.addCurvedEdge(-146, 146, -207, 0);
    s.addCurvedEdge(70000, 0, 0, -70000);
    s.addEndShape();
    const SwfTag tag = s.tag();
    const auto shape = mirvane::test::readDefineShape3(mirvane::test::Tag{tag.code, false, tag.body});
    EXPECT_EQ(shape.id, 1);
    EXPECT_EQ(shape.fillBits, 2);
    EXPECT_EQ(shape.lineBits, 5);
    ASSERT_EQ(shape.fills.size(), 2u);
    EXPECT_EQ(shape.fills[1].color, (mirvane::test::Rgba{155, 155, 155, 255}));
    ASSERT_EQ(shape.lines.size(), 20u);
    using R = mirvane::test::ShapeRecord;
    const auto& rec = shape.records;
    ASSERT_EQ(rec.size(), 12u);
    EXPECT_EQ(rec[0].kind, R::STYLE_CHANGE);
    EXPECT_TRUE(rec[0].hasMove && rec[0].hasLine && rec[0].hasFill0 && !rec[0].hasFill1);
    EXPECT_EQ(rec[0].moveX, 5353);
    EXPECT_EQ(rec[0].moveY, -4103);
    EXPECT_EQ(rec[0].line, 20);
    EXPECT_EQ(rec[0].fill0, 2);
    // (5, 0): horizontal, 4 bits.
    EXPECT_EQ(rec[1].kind, R::STRAIGHT);
    EXPECT_FALSE(rec[1].general);
    EXPECT_FALSE(rec[1].vertical);
    EXPECT_EQ(rec[1].dx, 5);
    EXPECT_EQ(rec[1].bits, 4);
    // A zero-length edge is a vertical one of length 0, in the fewest bits.
    EXPECT_TRUE(rec[2].vertical);
    EXPECT_EQ(rec[2].dy, 0);
    EXPECT_EQ(rec[2].bits, 2);
    EXPECT_TRUE(rec[3].general);
    EXPECT_EQ(rec[3].dx, -3);
    EXPECT_EQ(rec[3].dy, 65535);
    EXPECT_EQ(rec[3].bits, 17);
    // 200000 twips need more than 17 bits: four pieces of 50000.
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(rec[static_cast<std::size_t>(i)].dx, 50000);
        EXPECT_EQ(rec[static_cast<std::size_t>(i)].dy, 0);
    }
    EXPECT_EQ(rec[8].kind, R::CURVED);
    EXPECT_EQ(rec[8].cdx, -146);
    EXPECT_EQ(rec[8].ady, 0);
    EXPECT_EQ(rec[8].bits, 9);
    // The long curve in two halves that end where it ended.
    EXPECT_EQ(rec[9].kind, R::CURVED);
    EXPECT_EQ(rec[10].kind, R::CURVED);
    EXPECT_EQ(rec[9].cdx + rec[9].adx + rec[10].cdx + rec[10].adx, 70000);
    EXPECT_EQ(rec[9].cdy + rec[9].ady + rec[10].cdy + rec[10].ady, -70000);
    EXPECT_EQ(rec[11].kind, R::END);
}

// Bytes assembled by hand from the published record layouts, so that a field
// order or flag the writer and our reader both got wrong still shows.
TEST(PublishedLayouts, RecordsAndTagBodiesMatchByteForByte)
{
    struct Row {
        const char* name;
        std::vector<std::uint8_t> (*make)();
        const char* bytes;
        bool suffix;  // the body ends with these bytes
    };
    const Row rows[] = {
        {"shape records after two fills and twenty lines",
         [] {
             SwfMovie movie;
             SwfShape s(movie, SwfRect{0, 10000, 0, 7800});
             s.addFillStyle(SwfRgba{255, 255, 255, 255});
             s.addFillStyle(SwfRgba{155, 155, 155, 255});
             for (int i = 0; i < 20; ++i)
                 s.addLineStyle(30, SwfRgba{});
             s.finishStyles();
             SwfStyleChange c;
             c.hasLineStyle = true;
             c.lineStyle = 5;
             c.hasFillStyle0 = true;
             c.fillStyle0 = 2;
             c.moveX = 5353;
             c.moveY = -4103;
             s.addStyleChange(c);
             s.addStraightEdge(-3, 70);
             s.addStraightEdge(1000, 0);
             s.addStraightEdge(0, -1450);
             s.addStraightEdge(0, 0);
             s.addCurvedEdge(-146, 146, -207, 0);
             s.addEndShape();
             return s.tag().body;
         },
         "2dca74dff3176fea3723e8e9a56c127b724a620000", true},
        {"a whole DefineShape3 with a solid and a bitmap fill",
         [] {
             SwfMovie movie;
             for (int i = 0; i < 3; ++i)
                 movie.takeCharacterId();
             SwfShape s(movie, SwfRect{0, 10000, 0, 7800});
             s.addFillStyle(SwfRgba{255, 255, 255, 255});
             SwfMatrix m = SwfMatrix::translation(500, 1000);
             m.hasScale = true;
             m.scaleX = m.scaleY = 204800;
             s.addBitmapFillStyle(3, m);
             s.addLineStyle(30, SwfRgba{255, 0, 0, 255});
             s.finishStyles();
             SwfStyleChange c;
             c.hasLineStyle = true;
             c.lineStyle = 1;
             c.hasFillStyle0 = true;
             c.fillStyle0 = 2;
             c.moveX = 500;
             c.moveY = 1000;
             s.addStyleChange(c);
             s.addStraightEdge(2000, 0);
             s.addEndShape();
             return s.tag().body;
         },
         "0400780004e200000f3c000200ffffffff410300cd9000320002cfa3e8011e00ff0000ff212d67d1f45e87d000", false},
        {"PlaceObject2 moving character 1 at depth 60000",
         [] {
             SwfPlaceObject p;
             p.depth = 60000;
             p.move = true;
             p.characterId = 1;
             p.matrix = SwfMatrix::translation(25000, 25000);
             return placeObject2Tag(p).body;
         },
         "0760ea010020c350c350", false},
        {"PlaceObject2 of a button with an identity matrix and ratio 0",
         [] {
             SwfPlaceObject p;
             p.depth = 3;
             p.characterId = 9;
             p.matrix = SwfMatrix::identity();
             p.ratio = 0;
             return placeObject2Tag(p).body;
         },
         "1603000900000000", false},
        {"actions: a string push, both branch directions, the two gotos",
         [] {
             SwfActions a;
             a.push("25").ifJump(8).ifJump(-3).gotoFrame(33).gotoFrame2(false).play().stop();
             return a.bytes();
         },
         "960400003235009d020008009d0200fdff81020021009f0100000607", false},
        {"DefineButton2 of four state records and one release condition",
         [] {
             SwfMovie movie;
             for (int i = 0; i < 6; ++i)
                 movie.takeCharacterId();
             SwfButton button(movie, true);
             for (std::uint8_t state : {BUTTON_STATE_UP, BUTTON_STATE_OVER, BUTTON_STATE_DOWN, BUTTON_STATE_HIT_TEST})
                 button.addRecord(state, 6, 1, SwfMatrix::identity());
             SwfActions play;
             play.play();
             button.setCondAction(BUTTON_COND_OVER_DOWN_TO_OVER_UP, play);
             return button.tag().body;
         },
         "0700011f000106000100000002060001000000040600010000000806000100000000000008000600", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<std::uint8_t> body = r.make();
        const std::vector<std::uint8_t> expected = hex(r.bytes);
        if (r.suffix) {
            ASSERT_GE(body.size(), expected.size());
            EXPECT_EQ(std::vector<std::uint8_t>(body.end() - static_cast<std::ptrdiff_t>(expected.size()), body.end()),
                      expected);
        } else {
            EXPECT_EQ(body, expected);
        }
    }
}

TEST(SwfReader, RefusesTagsAfterTheLastFrameAndStylesThatAreNotThere)
{
    SwfMovie movie;
    movie.add(showFrameTag());
    movie.add(removeObject2Tag(1000));
    const auto m = mirvane::test::readMovie(movie.fileBytes(100, 100, 10));
    EXPECT_THROW(m.frames(), std::runtime_error);

    SwfShape s(movie, SwfRect{});
    s.addFillStyle(SwfRgba{});
    s.addFillStyle(SwfRgba{});
    s.finishStyles();
    SwfStyleChange c;
    c.hasFillStyle0 = true;
    c.fillStyle0 = 3;  // fits the two index bits, but names no style
    s.addStyleChange(c);
    s.addEndShape();
    const SwfTag tag = s.tag();
    EXPECT_THROW(mirvane::test::readDefineShape3(mirvane::test::Tag{tag.code, false, tag.body}), std::runtime_error);
}

}  // namespace
