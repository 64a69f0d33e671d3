/*
 * Checks the lecture file format byte for byte, and what a document does when opening or saving
 * succeeds or fails. A lecture is a 12-byte header, then for each board an event count and its
 * events, then a signed sound count, the sound chunks and one 16-bit board tag per chunk. The
 * fixture's helpers carry bytes between hand-built data, files in a temporary folder and a
 * document, so a test can check either end. One table of damaged inputs serves both the whole read
 * and the lengths-only read, and a source of unknown length feeds the reader without a file.
 */
#include "fakehosts.h"
#include "lecturebytes.h"
#include "soundfill.h"

#include "audio/archive.h"
#include "model/lecturefile.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace mirvane {
namespace {

using test::addSound;
using test::DocFixture;
using test::LectureBytes;
using test::soundOf;

// Each test gets a new fixture and so a folder of its own. Within a test, open() writes in.lec and
// saved() writes out.lec, so a second call replaces the file of the first.
class LectureFileTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }

    // QFile's destructor flushes and closes on return, so the bytes are on disk before a caller
    // opens the path. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    QByteArray readFile(const QString& file) const
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Saves through the document, not the writer alone, so it also clears the modified flag and
    // changes the title to out.lec.
    QByteArray saved(CScribbleDoc& doc)
    {
        QString error;
        EXPECT_TRUE(doc.onSaveDocument(path("out.lec"), &error)) << error.toStdString();
        return readFile(path("out.lec"));
    }

    // Opens bytes in a fresh document; returns the error, empty on success.
    QString open(DocFixture& f, const QByteArray& bytes)
    {
        QString error;
        if (f.doc.onOpenDocument(writeFile("in.lec", bytes), &error))
            return {};
        // Callers take an empty string for success, so a refusal that gives no reason has to fail
        // here or it would pass unnoticed.
        EXPECT_FALSE(error.isEmpty());
        return error;
    }

    // Removes the folder and what the test left in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// The magic 8052000 is 0x7add20, stored low byte first as 20 dd 7a 00. Version 256, one board, no
// events and a sound count of zero follow: five 4-byte numbers make 20 bytes.
TEST_F(LectureFileTest, NewLectureSavesAsTheTwentyByteFileAndLoadsBack)
{
    DocFixture f;
    const QByteArray expected = QByteArray::fromHex("20dd7a00" "00010000" "01000000" "00000000" "00000000");
    EXPECT_EQ(saved(f.doc), expected);
    EXPECT_FALSE(f.host.modified);

    DocFixture g;
    ASSERT_EQ(open(g, expected), QString());
    EXPECT_EQ(g.doc.boardCount, 1);
    EXPECT_TRUE(g.doc.boards[0].isEmpty());
    EXPECT_EQ(g.doc.audio->getHighestChunk(), 0);
    // A successful open leaves both flags set. The test that cuts files short depends on this: it
    // calls openBoardWindows() first and then expects both to be clear.
    EXPECT_TRUE(g.doc.justLoaded);
    EXPECT_TRUE(g.doc.loading);
    EXPECT_EQ(g.doc.insertAt, -1);
    EXPECT_EQ(g.doc.nextViewBoard, 0);
}

// The event starts at byte 16, after the 12-byte header and the board's 4-byte event count. Frame
// 7 comes first, color 1 fourth and kind 12 (0c) fifth, so a swapped field order shows up in the
// hex.
TEST_F(LectureFileTest, EventFieldsGoToDiskFrameFirstKindAndPhaseLast)
{
    DocFixture f;
    Event e;
    e.kind = EVENTKIND_ENDMARK;
    e.frame = 7;
    e.color = 1;
    f.doc.boards[0].append(e);
    const QByteArray bytes = saved(f.doc);
    ASSERT_EQ(bytes.size(), 20 + 24);
    EXPECT_EQ(bytes.mid(16, 24),
              QByteArray::fromHex("07000000" "00000000" "00000000" "01000000" "0c000000" "00000000"));
}

// 18 kinds times 6 phases, less the one pair that carries a picture, make 107 events, dealt in
// turn to three boards as 36, 36 and 35. Values outside the known range must come back unchanged
// rather than be refused or corrected.
TEST_F(LectureFileTest, EveryKindAndPhaseSurvivesARoundTripIncludingUnknownOnes)
{
    DocFixture f;
    const int kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -3, 1000};
    const int phases[] = {0, 1, 2, 3, 4, -1};
    int n = 0;
    for (int kind : kinds)
        for (int phase : phases) {
            if (kind == EVENTKIND_IMAGE && phase == EVENTPHASE_DOWN)
                continue;  // pictures have their own test
            Event e;
            e.kind = kind;
            e.phase = phase;
            // Integer division gives seven successive events the same frame. With y starting at
            // -40, negative coordinates are covered as well.
            e.frame = n / 7;
            e.x = -2 * n + 2100;
            e.y = 3 * n - 40;
            e.color = n % 10;
            f.doc.boards[n % 3].append(e);
            ++n;
        }
    // The events went straight into the boards without insertBoard(), so the count has to be set
    // by hand.
    f.doc.boardCount = 3;
    const QByteArray bytes = saved(f.doc);
    // Header, three event counts, 107 events of 24 bytes and the sound count: 12 + 12 + 2568 + 4 =
    // 2596. The sum holds only because no event here brings a picture of variable length.
    EXPECT_EQ(bytes.size(), 12 + 3 * 4 + n * 24 + 4);

    DocFixture g;
    ASSERT_EQ(open(g, bytes), QString());
    ASSERT_EQ(g.doc.boardCount, 3);
    for (int b = 0; b < 3; ++b) {
        ASSERT_EQ(g.doc.boards[b].count(), f.doc.boards[b].count());
        for (int i = 0; i < g.doc.boards[b].count(); ++i) {
            const Event& a = f.doc.boards[b][i];
            const Event& c = g.doc.boards[b][i];
            EXPECT_EQ(std::tie(a.frame, a.x, a.y, a.color, a.kind, a.phase),
                      std::tie(c.frame, c.x, c.y, c.color, c.kind, c.phase));
            // Image records with a phase other than down are among these, and loading must not
            // give them a picture.
            EXPECT_FALSE(c.image);
        }
    }
}

// An image record with the down phase is followed by width, height and a byte length, 4 bytes
// each, and then the BMP. With the event at byte 16, that part starts at 40, its length field is
// at 48 and the BMP begins at 52.
TEST_F(LectureFileTest, PicturesAreCompleteBmpFilesOwnedByTheBoardAfterLoading)
{
    DocFixture f;
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    picture.setPixel(4, 2, qRgb(200, 0, 100));
    Event e;
    e.kind = EVENTKIND_IMAGE;
    e.phase = EVENTPHASE_DOWN;
    e.x = 10;
    e.y = 20;
    e.width = 400;
    e.height = 240;
    e.setImage(std::make_shared<QImage>(picture));
    f.doc.boards[0].append(e);
    Event up = e;  // an image record with another phase has no picture part
    up.phase = EVENTPHASE_UP;
    up.releaseImage();
    f.doc.boards[0].append(up);

    const QByteArray bytes = saved(f.doc);
    const int at = 16 + 24;
    std::int32_t n = 0;
    std::memcpy(&n, bytes.constData() + at + 8, 4);
    // A BMP's file header and its usual info header take 14 + 40 = 54 bytes, so a larger n means
    // there are pixels too. The assertion also stops the test before a wrong n is used to cut out
    // the picture.
    ASSERT_GT(n, 54);
    EXPECT_EQ(bytes.size(), 20 + 24 + 12 + n + 24);
    const QByteArray bmp = bytes.mid(at + 12, n);
    EXPECT_TRUE(bmp.startsWith("BM"));
    // A BMP states its own size at offset 2. When that equals n, the embedded part is a complete
    // file and not bare pixels.
    std::uint32_t sizeField = 0;
    std::memcpy(&sizeField, bmp.constData() + 2, 4);
    EXPECT_EQ(sizeField, static_cast<std::uint32_t>(n));

    DocFixture g;
    ASSERT_EQ(open(g, bytes), QString());
    ASSERT_EQ(g.doc.boards[0].count(), 2);
    const Event& loaded = g.doc.boards[0][0];
    EXPECT_EQ(loaded.imageReleased, 0);
    EXPECT_TRUE(loaded.image.owns());
    // The event's 400 by 240 and the bitmap's 5 by 3 are independent sizes, so loading must not
    // derive one from the other.
    EXPECT_EQ(std::tie(loaded.x, loaded.y, loaded.width, loaded.height), std::tie(e.x, e.y, e.width, e.height));
    ASSERT_TRUE(loaded.image);
    EXPECT_EQ(loaded.image.get()->size(), QSize(5, 3));
    EXPECT_EQ(loaded.image.get()->pixel(4, 2), qRgb(200, 0, 100));
    EXPECT_EQ(loaded.image.get()->pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_FALSE(g.doc.boards[0][1].image);
}

// The length 4 is correct even though the bytes are no picture, so the reader can step over them
// and find the second event. The first event then has an image that is null, which is not the same
// as having none.
TEST_F(LectureFileTest, APictureThatDoesNotDecodeStaysEmptyAndReadingGoesOn)
{
    LectureBytes b;
    b.header(1).i32(2).event(0, 1, 2, 1, 14, 1).i32(50).i32(60).i32(4).bytes("junk");
    b.event(0, 0, 0, 1, 12, 0).i32(0);
    DocFixture g;
    ASSERT_EQ(open(g, b.data), QString());
    ASSERT_EQ(g.doc.boards[0].count(), 2);
    ASSERT_TRUE(g.doc.boards[0][0].image);
    EXPECT_TRUE(g.doc.boards[0][0].image.get()->isNull());
    EXPECT_EQ(g.doc.boards[0][1].kind, EVENTKIND_ENDMARK);
}

// A sound count of -3 announces three chunks of 16-bit samples. The tags 1, 1, 0 come after them,
// so the first two chunks go to board 1 and the third to board 0.
TEST_F(LectureFileTest, ChunksBelongToBoardsByTheirTagsInFileOrder)
{
    LectureBytes b;
    b.header(2).i32(0).i32(0).i32(-3).chunk16(11).chunk16(22).chunk16(33).i16(1).i16(1).i16(0);
    DocFixture g;
    ASSERT_EQ(open(g, b.data), QString());
    EXPECT_EQ(soundOf(*g.doc.audio, 0), (std::vector<std::int16_t>{33}));
    EXPECT_EQ(soundOf(*g.doc.audio, 1), (std::vector<std::int16_t>{11, 22}));
}

// A positive sound count means one unsigned byte per sample, a negative one 16-bit samples.
// Shifting by seven multiplies by 128: 0x80 becomes 16384 and 0xff becomes 32640, which still fits
// a signed 16-bit sample.
TEST_F(LectureFileTest, OlderEightBitSoundIsShiftedLeftBySevenAndSavedAsSixteenBit)
{
    LectureBytes b;
    b.header(1).i32(0).i32(1);
    const std::uint8_t samples[] = {0x00, 0x80, 0xff, 0x01};
    for (int i = 0; i < 2205; ++i)
        b.u8(samples[i % 4]);
    b.i16(0);
    DocFixture g;
    ASSERT_EQ(open(g, b.data), QString());
    g.doc.audio->selectBoard(0);
    ASSERT_EQ(g.doc.audio->boardChunkCount(), 1);
    const std::int16_t* chunk = g.doc.audio->getChunk(0);
    EXPECT_EQ(chunk[0], 0);
    EXPECT_EQ(chunk[1], 16384);
    EXPECT_EQ(chunk[2], 32640);
    EXPECT_EQ(chunk[3], 128);

    const QByteArray converted = saved(g.doc);
    // The sound count starts at byte 16. It is followed by 2205 samples of two bytes, 4410 in all,
    // and one tag: 4432 bytes together.
    EXPECT_EQ(converted.size(), 16 + 4 + 4410 + 2);
    std::int32_t count = 0;
    std::memcpy(&count, converted.constData() + 16, 4);
    EXPECT_EQ(count, -1);
}

// With a count of zero neither chunks nor tags follow, so the file may end right after it.
TEST_F(LectureFileTest, ACountOfZeroLoadsNoSound)
{
    DocFixture g;
    ASSERT_EQ(open(g, LectureBytes().header(1).i32(0).i32(0).data), QString());
    EXPECT_EQ(g.doc.audio->getHighestChunk(), 0);
}

// Board 1's chunks were added last, yet they are written first because board 0 is the selected
// one. Loading has to go by the tags and not by the order of the boards.
TEST_F(LectureFileTest, SoundAndEventsRoundTripWithTheCurrentBoardLast)
{
    DocFixture f;
    f.doc.insertBoard(0);
    addSound(*f.doc.audio, 0, 3, 5);
    addSound(*f.doc.audio, 1, 2, -7);
    f.doc.audio->selectBoard(0);
    const QByteArray bytes = saved(f.doc);
    // The 12-byte header and the event counts of two empty boards. The whole file is then 20 + 4 +
    // 22050 + 10 = 22084 bytes.
    const int soundAt = 12 + 8;
    std::int32_t count = 0;
    std::memcpy(&count, bytes.constData() + soundAt, 4);
    EXPECT_EQ(count, -5);
    ASSERT_EQ(bytes.size(), soundAt + 4 + 5 * 4410 + 5 * 2);
    std::int16_t tags[5];
    std::memcpy(tags, bytes.constData() + soundAt + 4 + 5 * 4410, sizeof tags);
    EXPECT_EQ(std::vector<std::int16_t>(tags, tags + 5), (std::vector<std::int16_t>{1, 1, 0, 0, 0}));

    DocFixture g;
    ASSERT_EQ(open(g, bytes), QString());
    EXPECT_EQ(soundOf(*g.doc.audio, 0), (std::vector<std::int16_t>{5, 5, 5}));
    EXPECT_EQ(soundOf(*g.doc.audio, 1), (std::vector<std::int16_t>{-7, -7}));
}

// The message is a fragment looked for anywhere in the error, so a case does not depend on the
// text around it.
struct DamagedCase {
    const char* name;
    QByteArray bytes;
    const char* message;
};

// Messages number boards from one. Event counts are read as signed, but a picture's length as
// unsigned, so -2 is reported as 4294967294. 72001 chunks is one more than the count the stream
// test gets past this check. The 101 boards have no data behind them, so the count itself must be
// refused before a board is read. In the last case board 2 promises a 24-byte event and the file
// holds 4 bytes of it.
std::vector<DamagedCase> damagedCases()
{
    return {
        {"empty", QByteArray(), "not a Mirvane lecture"},
        {"wrong magic", LectureBytes().i32(8052001).i32(256).i32(1).i32(0).i32(0).data, "not a Mirvane lecture"},
        {"wrong version", LectureBytes().i32(8052000).i32(257).i32(1).i32(0).i32(0).data,
         "another version of Mirvane (file version 257)"},
        {"no boards", LectureBytes().header(0).i32(0).data, "claims 0 boards"},
        {"101 boards", LectureBytes().header(101).data, "claims 101 boards"},
        {"negative boards", LectureBytes().header(-1).data, "claims -1 boards"},
        {"negative events", LectureBytes().header(2).i32(0).i32(-1).i32(0).data, "board 2 claims -1 events"},
        {"huge events", LectureBytes().header(1).i32(0x7fffffff).i32(0).data, "ends inside board 1, which claims 2147483647 events"},
        {"picture too long",
         LectureBytes().header(1).i32(1).event(0, 0, 0, 1, 14, 1).i32(1).i32(1).i32(-2).i32(0).data,
         "a picture on board 1 claims 4294967294 bytes, more than the file holds"},
        {"sound beyond capacity", LectureBytes().header(1).i32(0).i32(-72001).data, "72001"},
        {"sound cut short", LectureBytes().header(1).i32(0).i32(-2).chunk16(1).i16(0).data, "ends inside the sound"},
        {"tags missing", LectureBytes().header(1).i32(0).i32(-1).chunk16(1).data, "ends inside the sound"},
        {"board cut short", LectureBytes().header(3).i32(0).i32(1).i32(7).data, "ends inside board 2"},
    };
}

TEST_F(LectureFileTest, DamagedOrForeignFilesAreRefusedWithAMessageNamingTheProblem)
{
    const std::vector<DamagedCase> cases = damagedCases();
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case, so one refusal cannot influence the next.
        DocFixture g;
        const QString error = open(g, c.bytes);
        EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open in.lec: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

// Reading only the lengths still reads the whole file: a damaged one gets
// the same message, a cut-short sound block too, since its tags, which give
// the lengths, lie after the samples.
TEST_F(LectureFileTest, ReadingOnlyTheLengthsRefusesDamagedFilesWithTheSameMessages)
{
    for (const DamagedCase& c : damagedCases()) {
        SCOPED_TRACE(c.name);
        DocFixture g;
        QString error;
        // The open() helper does not pass a SoundReading, so the document is called directly.
        EXPECT_FALSE(g.doc.onOpenDocument(writeFile("in.lec", c.bytes), &error, SoundReading::LengthsOnly));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open in.lec: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

// Each file a fuzzer starts from, read whole and read for its lengths:
// the same boards and the same board for every chunk, and no samples.
TEST_F(LectureFileTest, ReadingOnlyTheLengthsKeepsEveryChunksBoardAndNoSamples)
{
    const QDir seeds(QStringLiteral(MIRVANE_FUZZ_SEEDS));
    const QStringList files = seeds.entryList({QStringLiteral("*.lec")}, QDir::Files);
    // Without this, an empty or misplaced seed folder would let the test pass without reading a
    // single file.
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        DocFixture whole;
        DocFixture lengths;
        QString error;
        ASSERT_TRUE(whole.doc.onOpenDocument(seeds.filePath(name), &error)) << error.toStdString();
        ASSERT_TRUE(lengths.doc.onOpenDocument(seeds.filePath(name), &error, SoundReading::LengthsOnly))
            << error.toStdString();
        EXPECT_TRUE(whole.doc.audio->holdsSamples());
        EXPECT_FALSE(lengths.doc.audio->holdsSamples());
        // The chunk count still equals that of the whole read further down; only the memory for
        // samples is absent.
        EXPECT_EQ(lengths.doc.audio->getAllocatedChunks(), 0);
        ASSERT_EQ(lengths.doc.boardCount, whole.doc.boardCount);
        for (int b = 0; b < whole.doc.boardCount; ++b) {
            const Board& x = whole.doc.boards[static_cast<std::size_t>(b)];
            const Board& y = lengths.doc.boards[static_cast<std::size_t>(b)];
            ASSERT_EQ(x.count(), y.count());
            for (int i = 0; i < x.count(); ++i)
                EXPECT_TRUE(x[i].frame == y[i].frame && x[i].kind == y[i].kind && x[i].phase == y[i].phase &&
                            x[i].x == y[i].x && x[i].y == y[i].y && x[i].holdsPicture() == y[i].holdsPicture());
        }
        AudioManager& a = *whole.doc.audio;
        AudioManager& l = *lengths.doc.audio;
        // This has to be an assertion, because the loop asks both managers for each slot up to
        // this count.
        ASSERT_EQ(l.getHighestChunk(), a.getHighestChunk());
        for (int slot = 0; slot < a.getHighestChunk(); ++slot)
            EXPECT_EQ(l.chunkBoardTag(slot), a.chunkBoardTag(slot)) << slot;
        for (int b = 0; b < whole.doc.boardCount; ++b) {
            a.selectBoard(b);
            l.selectBoard(b);
            EXPECT_EQ(l.boardChunkCount(), a.boardChunkCount()) << b;
            // What is not held sounds as silence, and nothing is recorded into it.
            EXPECT_EQ(l.getChunk(0), l.silence());
            // The samples are nonzero and offered just past the board's last chunk, where new
            // sound would be appended. The unchanged count shows they were dropped.
            std::vector<std::int16_t> chunk(CHUNK_SAMPLES, 5);
            l.serviceBuffers();
            l.processChunk(chunk.data(), l.boardChunkCount());
            EXPECT_EQ(l.boardChunkCount(), a.boardChunkCount());
        }
    }
}

// The samples come later from the same file, as a whole read has them; a
// file rewritten in between is not taken for the one whose lengths we hold.
TEST_F(LectureFileTest, TheSamplesOfALectureOpenedForItsLengthsLoadLaterFromTheSameFile)
{
    DocFixture f;
    f.doc.insertBoard(0);
    addSound(*f.doc.audio, 0, 2, 5);
    addSound(*f.doc.audio, 1, 3, -7);
    const QByteArray bytes = saved(f.doc);
    DocFixture g;
    QString error;
    ASSERT_TRUE(g.doc.onOpenDocument(writeFile("in.lec", bytes), &error, SoundReading::LengthsOnly));
    // Board 1 is selected beforehand to check that loading the samples keeps the selection.
    g.doc.audio->selectBoard(1);
    ASSERT_TRUE(g.doc.loadSound(&error)) << error.toStdString();
    EXPECT_TRUE(g.doc.audio->holdsSamples());
    EXPECT_EQ(g.doc.audio->getCurrentBoard(), 1);
    EXPECT_EQ(soundOf(*g.doc.audio, 0), (std::vector<std::int16_t>{5, 5}));
    EXPECT_EQ(soundOf(*g.doc.audio, 1), (std::vector<std::int16_t>{-7, -7, -7}));
    // Asking again once the samples are held must succeed too.
    EXPECT_TRUE(g.doc.loadSound(&error));

    DocFixture h;
    ASSERT_TRUE(h.doc.onOpenDocument(path("in.lec"), &error, SoundReading::LengthsOnly));
    // The rewritten file has 2 and 4 chunks for the two boards, while h still holds the lengths 2
    // and 3 from the earlier one.
    addSound(*f.doc.audio, 1, 1, 9);
    writeFile("in.lec", saved(f.doc));
    EXPECT_FALSE(h.doc.loadSound(&error));
    EXPECT_EQ(error, QStringLiteral("Could not open in.lec: it changed while it was being read."));
    EXPECT_FALSE(h.doc.audio->holdsSamples());
    // Five chunks end in five tags of two bytes, so this cut leaves four. The file is then
    // reported as damaged, not as changed.
    writeFile("in.lec", bytes.left(bytes.size() - 2));
    EXPECT_FALSE(h.doc.loadSound(&error));
    EXPECT_TRUE(error.contains(QLatin1String("Could not open in.lec: damaged: ends inside the sound."))) << error.toStdString();
}

// A pipe cannot tell how much is left: huge counts must then run into the end
// of the data instead of sizing an allocation.
class StreamSource : public ByteSource {
public:
    explicit StreamSource(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // Returns less than asked when the data runs out: with 10 bytes left, a request for 24 yields
    // 10 and the next one 0, so at_ stays within the data.
    std::int64_t read(void* dst, std::size_t n) override
    {
        const auto step = std::min<qsizetype>(static_cast<qsizetype>(n), bytes_.size() - at_);
        std::memcpy(dst, bytes_.constData() + at_, static_cast<std::size_t>(step));
        at_ += step;
        return step;
    }
    // Minus one says the rest is unknown, so a claimed length cannot be checked against it and the
    // end shows only by reading.
    std::int64_t remaining() const override { return -1; }

private:
    QByteArray bytes_;
    qsizetype at_ = 0;
};

// Each case claims far more than follows: 2147483647 events with one present, a picture of
// 4294967295 bytes with two present, and 72000 chunks with one present.
TEST(LectureStreamTest, HugeCountsFromASourceOfUnknownLengthEndTheReadCleanly)
{
    const QByteArray cases[] = {
        LectureBytes().header(1).i32(0x7fffffff).event(0, 0, 0, 1, 12, 0).data,
        LectureBytes().header(1).i32(1).event(0, 0, 0, 1, 14, 1).i32(1).i32(1).i32(-1).bytes("BM").data,
        LectureBytes().header(1).i32(0).i32(-72000).chunk16(3).data,
    };
    const char* messages[] = {"ends inside board 1", "ends inside board 1", "ends inside the sound"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        StreamSource source(cases[i]);
        Archive ar(source);
        LectureContents contents;
        contents.audio = std::make_unique<AudioManager>(LECTURE_CHUNK_CAPACITY);
        try {
            readLecture(ar, contents);
            // Reached only if readLecture() returns instead of throwing.
            ADD_FAILURE() << "accepted";
        } catch (const LectureFileError& e) {
            // The full text is compared here, so the part "which claims ... events" that a file of
            // known length gets must not appear.
            EXPECT_STREQ(e.what(), (std::string("damaged: ") + messages[i]).c_str());
        }
    }
}

// The header and both events end within the first 80 bytes, after which the bitmap starts. The
// last 8828 bytes are the sound count, two chunks and two tags. An event, a picture and sound are
// all present so that a cut can fall inside any of them.
TEST_F(LectureFileTest, AFileCutAtEveryLengthIsRefusedAndLeavesTheOpenLectureAsItWas)
{
    DocFixture f;
    f.doc.insertBoard(0);
    Event e;
    e.kind = EVENTKIND_PEN;
    e.phase = EVENTPHASE_DOWN;
    f.doc.boards[0].append(e);
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Event p;
    p.kind = EVENTKIND_IMAGE;
    p.phase = EVENTPHASE_DOWN;
    p.setImage(std::make_shared<QImage>(picture));
    f.doc.boards[1].append(p);
    addSound(*f.doc.audio, 1, 2, 9);
    const QByteArray whole = saved(f.doc);

    DocFixture g;
    ASSERT_EQ(open(g, whole), QString());
    // Must come after the successful open and before the loop: it settles the flags that open set,
    // so a refused file that set them again would be noticed.
    g.doc.openBoardWindows();
    // Tries each length up to 200, where the structure changes from field to field, and then steps
    // by 97 through the rest. The bound leaves out the complete file, which would be accepted.
    for (int len = 0; len < whole.size(); len += (len < 200 ? 1 : 97)) {
        SCOPED_TRACE(len);
        EXPECT_FALSE(open(g, whole.left(len)).isEmpty());
        ASSERT_EQ(g.doc.boardCount, 2);
        EXPECT_EQ(g.doc.boards[0].count(), 1);
        EXPECT_EQ(g.doc.boards[1].count(), 1);
        EXPECT_EQ(g.doc.audio->getHighestChunk(), 2);
        EXPECT_FALSE(g.doc.justLoaded);
        EXPECT_FALSE(g.doc.loading);
    }
}

// Covers a save that cannot start, for want of a folder, and one that breaks off midway. Three
// chunks make a file of 12 + 4 + 4 + 13230 + 6 = 13256 bytes, well past the 4096 allowed below.
TEST_F(LectureFileTest, AFailedSaveSaysSoAndLeavesTheOldFile)
{
    DocFixture f;
    addSound(*f.doc.audio, 0, 3, 1);
    f.host.modified = true;
    QString error;
    EXPECT_FALSE(f.doc.onSaveDocument(path("missing-folder/out.lec"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not save"))) << error.toStdString();
    EXPECT_TRUE(f.host.modified);

    // A disk that fills up halfway through: writes beyond 4 KB fail.
    const QString target = writeFile("old.lec", "previous lecture");
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Once it is
    // ignored, the write fails with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = f.doc.onSaveDocument(target, &error);
    // The limit holds for the whole process, so it is lifted before the result is checked and
    // before anything else is written.
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not save"))) << error.toStdString();
    EXPECT_EQ(readFile(target), QByteArray("previous lecture"));
    // Nor may the broken-off save leave a partly written file beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"old.lec"}));
    EXPECT_TRUE(f.host.modified);
}

// lstat() does not follow links, so a link to a device gives false, as does a missing path. A
// device replaced by a link or a plain file is therefore noticed.
bool isCharacterDevice(const char* path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// A save writes beside the target and renames over it, which would make a
// pipe, a device or a folder a plain file; so it refuses anything but a
// regular file, and wherever a link leads.
TEST_F(LectureFileTest, SavingOverSomethingThatIsNotARegularFileIsRefusedAndLeavesIt)
{
    const QString fifo = path("pipe.lec");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A device of our own where we may make one (as root), so that a save
    // that failed to refuse could only spoil that one; else the system's.
    const QString device = path("full");
    const bool ownDevice = ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) == 0;
    const QString deviceTarget = ownDevice ? device : QStringLiteral("/dev/full");
    const QString toDevice = path("device.lec");
    ASSERT_TRUE(QFile::link(deviceTarget, toDevice));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.lec")));
    ASSERT_TRUE(isCharacterDevice(QFile::encodeName(deviceTarget).constData()));

    struct Row {
        QString target;
        const char* reason;
    };
    // The link to the device is judged by where it leads and so gets the device's reason. A folder
    // and a missing parent folder each have their own wording.
    const Row rows[] = {
        {fifo, "it is not a regular file"},
        {toDevice, "it is not a regular file"},
        {deviceTarget, "it is not a regular file"},
        {path("folder.lec"), "it is a folder, not a regular file"},
        {path("missing-folder/out.lec"), "does not exist"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target.toStdString());
        // A new document per row, so that the title is still "Untitled" and the modified flag is
        // the one set here.
        DocFixture f;
        addSound(*f.doc.audio, 0, 3, 1);
        f.host.modified = true;
        QString error;
        EXPECT_FALSE(f.doc.onSaveDocument(r.target, &error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("Could not save %1: ").arg(QFileInfo(r.target).fileName())))
            << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(r.reason))) << error.toStdString();
        EXPECT_TRUE(f.host.modified);
        EXPECT_EQ(f.doc.title, "Untitled");
    }
    // QFileInfo looks at the type without opening the file; opening a pipe for reading would wait
    // for a writer.
    const QFileInfo pipe(fifo);
    EXPECT_FALSE(pipe.isFile());
    EXPECT_TRUE(QFileInfo(toDevice).isSymLink());
    EXPECT_TRUE(isCharacterDevice(QFile::encodeName(deviceTarget).constData()));
    EXPECT_TRUE(QFileInfo(path("folder.lec")).isDir());
    // Nothing was left beside them.
    QStringList expected{"device.lec", "folder.lec", "pipe.lec"};
    // entryList() sorts by name, which puts "full" between "folder.lec" and "pipe.lec", at index
    // 2.
    if (ownDevice)
        expected.insert(2, "full");
    // QDir::System is needed because pipes and devices are not listed under QDir::Files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot), expected);
}

// As root a rename over /dev/full succeeds, so only the refusal keeps it a device.
TEST_F(LectureFileTest, AsRootTheFullDeviceStaysADevice)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may replace /dev/full";
    // Makes sure the device is intact beforehand, so that the same check at the end says something
    // about the save.
    ASSERT_TRUE(isCharacterDevice("/dev/full"));
    DocFixture f;
    QString error;
    EXPECT_FALSE(f.doc.onSaveDocument(QStringLiteral("/dev/full"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("is not a regular file"))) << error.toStdString();
    EXPECT_TRUE(isCharacterDevice("/dev/full"));
}

// What users expect of a link to their lecture: the lecture changes, the link stays.
TEST_F(LectureFileTest, ALinkToARegularFileIsSavedThroughAndStaysALink)
{
    const QString real = writeFile("real.lec", "previous lecture");
    const QString link = path("link.lec");
    ASSERT_TRUE(QFile::link(real, link));
    DocFixture f;
    addSound(*f.doc.audio, 0, 2, 5);
    QString error;
    ASSERT_TRUE(f.doc.onSaveDocument(link, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // saved() writes the same document to out.lec, so equal bytes mean the complete lecture
    // reached the real file through the link.
    EXPECT_EQ(readFile(real), saved(f.doc));
    // An empty answer means there is no objection to the target.
    EXPECT_EQ(saveTargetProblem(link), QString());
}

TEST_F(LectureFileTest, OpeningAMissingFileSaysWhy)
{
    DocFixture g;
    QString error;
    EXPECT_FALSE(g.doc.onOpenDocument(path("nowhere.lec"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open"))) << error.toStdString();
}

// The title changes only when an open or save succeeds, and then takes the file name without its
// folder.
TEST_F(LectureFileTest, TheTitleIsTheFilesNameOnceOpenedOrSavedAndAFailureKeepsIt)
{
    DocFixture f;
    EXPECT_EQ(f.doc.title, "Untitled");
    QString error;
    EXPECT_FALSE(f.doc.onSaveDocument(path("missing-folder/out.lec"), &error));
    EXPECT_EQ(f.doc.title, "Untitled");
    saved(f.doc);
    EXPECT_EQ(f.doc.title, "out.lec");

    DocFixture g;
    // This failed attempt used in.lec as well, so the title below comes from the successful open
    // and not from the name being tried.
    EXPECT_FALSE(open(g, QByteArray("not a lecture")).isEmpty());
    EXPECT_EQ(g.doc.title, "Untitled");
    ASSERT_EQ(open(g, readFile(path("out.lec"))), QString());
    EXPECT_EQ(g.doc.title, "in.lec");
}

}  // namespace
}  // namespace mirvane
