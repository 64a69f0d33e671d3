// The movie's sound checked by a decoder that is not ours: ffmpeg reads the
// MP3 stream out of the movie, and what it hears must be what was recorded.

#include "tests/export/exportfixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace mirvane;
using namespace mirvane::test;

namespace {

using Mp3Stream = ExportFixture;

// A rising tone: no two stretches of it look alike, so the best match of the
// decoded sound against it finds the one true delay.
std::vector<std::int16_t> chirp(int frames)
{
    std::vector<std::int16_t> v(static_cast<std::size_t>(frames) * CHUNK_SAMPLES);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / 22050;
        v[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * (200 * t + 300 * t * t)));
    }
    return v;
}

double correlationAt(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, std::size_t lag,
                     std::size_t from, std::size_t to)
{
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = from; i < to && i + lag < b.size(); ++i) {
        ab += double(a[i]) * b[i + lag];
        aa += double(a[i]) * a[i];
        bb += double(b[i + lag]) * b[i + lag];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

int latencyOf(const Movie& m)
{
    return readSoundStreamHead2(*m.withCode(45).at(0)).latencySeek.value_or(0);
}

void record(AudioManager& audio, int board, const std::vector<std::int16_t>& sound)
{
    audio.selectBoard(board);
    for (std::size_t f = 0; f * CHUNK_SAMPLES < sound.size(); ++f) {
        audio.serviceBuffers();
        audio.processChunk(sound.data() + f * CHUNK_SAMPLES, static_cast<int>(f));
    }
}

TEST_F(Mp3Stream, FfmpegDecodesTheRecordedSoundFromTheMovieToTheMoviesLength)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    constexpr int frames = 50;
    const std::vector<std::int16_t> recorded = chirp(frames);
    record(*doc.audio, 0, recorded);
    const Movie m = exportMovie();
    const int latency = latencyOf(m);
    const std::vector<std::int16_t> decoded = decodeWithFfmpeg(ffmpeg, path(), dir.filePath("sound.raw"));

    // A player skips the latency; what is left lasts as long as the movie, within one frame.
    EXPECT_NEAR(static_cast<double>(decoded.size()) - latency, double(m.frameCount) * CHUNK_SAMPLES, CHUNK_SAMPLES);

    // The recorded signal, late by the latency the head announces: found on
    // half a second, then held over the whole lecture.
    double best = 0;
    std::size_t bestLag = 0;
    for (std::size_t lag = 0; lag < 3000; ++lag) {
        const double c = correlationAt(recorded, decoded, lag, CHUNK_SAMPLES, CHUNK_SAMPLES + 11025);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    EXPECT_GT(best, 0.95) << "best lag " << bestLag;
    EXPECT_NEAR(double(bestLag), latency, 2);
    EXPECT_GT(correlationAt(recorded, decoded, bestLag, 0, recorded.size()), 0.95) << "best lag " << bestLag;
}

// The first sample from `from` on whose neighbourhood is loud: a tone's start.
std::size_t onsetAfter(const std::vector<std::int16_t>& sound, std::size_t from, int level)
{
    for (std::size_t i = from; i < sound.size(); ++i)
        if (std::abs(sound[i]) > level)
            return i;
    return sound.size();
}

// The first movie frame in which a drawing shape is placed, from frame `from` on.
int firstDrawingFrame(const Movie& m, std::size_t from)
{
    const auto frames = m.frames();
    for (std::size_t f = from; f < frames.size(); ++f)
        for (const Place& p : placesIn(frames[f]))
            if (p.characterId && p.depth >= animation::ANIM_FIRST_DRAWING_DEPTH && p.depth < animation::ANIM_POINTER_DEPTH)
                return static_cast<int>(f);
    return -1;
}

// A tone that starts with a stroke, on every board: each is heard within 10 ms
// of the frame that shows the stroke, the pauses between boards included.
TEST_F(Mp3Stream, AToneStartsWithTheStrokeDrawnWithIt)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    const int strokeFrame[] = {7, 12, 3};
    doc.boardCount = 3;
    for (int b = 0; b < doc.boardCount; ++b) {
        std::vector<std::int16_t> sound(20 * CHUNK_SAMPLES, 0);
        for (std::size_t i = std::size_t(strokeFrame[b]) * CHUNK_SAMPLES; i < sound.size(); ++i)
            sound[i] = static_cast<std::int16_t>(10000 * std::sin(2 * M_PI * 440 * double(i) / 22050));
        record(*doc.audio, b, sound);
        add(b, strokeFrame[b], EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100);
        add(b, strokeFrame[b], EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 200);
    }
    const Movie m = exportMovie();
    const int latency = latencyOf(m);
    const std::vector<std::int16_t> decoded = decodeWithFfmpeg(ffmpeg, path(), dir.filePath("sound.raw"));

    std::size_t from = 0;
    for (int b = 0; b < doc.boardCount; ++b) {
        SCOPED_TRACE(b);
        const int frame = firstDrawingFrame(m, from);
        ASSERT_GE(frame, 0);
        const std::size_t onset = onsetAfter(decoded, std::size_t(frame - 5) * CHUNK_SAMPLES + latency, 5000);
        const double heardMs = (double(onset) - latency) * 1000 / 22050;
        EXPECT_NEAR(heardMs, frame * 100.0, 10.0) << "stroke in movie frame " << frame;
        from = std::size_t(frame) + 25;  // past this board's end
    }
}

// Every block holds whole frames that end by the end of its movie frame, as
// the stream plays after its latency; SeekSamples is how far into the block's
// first frame that movie frame's sound starts, so a player that begins at any
// block (a seek, a marker, Play after Stop) is in step at once.
TEST_F(Mp3Stream, EveryBlockHoldsWholeFramesAndSaysWhereItsFrameStarts)
{
    struct Row {
        const char* name;
        std::vector<int> chunks;  // per board
    };
    const Row rows[] = {
        {"one silent board", {0}},
        {"one short board", {3}},
        {"two boards", {5, 2}},
        {"three boards, one silent", {12, 0, 40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        doc.onNewDocument();
        doc.boardCount = static_cast<int>(row.chunks.size());
        for (int b = 0; b < doc.boardCount; ++b)
            addSound(*doc.audio, b, row.chunks[std::size_t(b)], static_cast<std::int16_t>(1000 * (b + 1)));
        const Movie m = exportMovie();
        const int latency = latencyOf(m);
        EXPECT_EQ(latency, 1105);
        const auto blocks = m.withCode(19);
        ASSERT_EQ(blocks.size(), m.frameCount);

        long long position = 0;  // decoded sample where the next block's first frame starts
        for (std::size_t k = 0; k < blocks.size(); ++k) {
            SCOPED_TRACE(k);
            const StreamBlock b = readMp3StreamBlock(*blocks[k]);
            const long long start = static_cast<long long>(k) * CHUNK_SAMPLES + latency;
            const long long end = start + CHUNK_SAMPLES;
            ASSERT_FALSE(b.frames.empty());  // a frame of 0.1 s always holds three or four
            for (const Mp3Frame& f : b.frames) {
                EXPECT_EQ(f.version, 2);
                EXPECT_EQ(f.sampleRate, 22050);
                EXPECT_EQ(f.bitrate, 32);
                EXPECT_TRUE(f.mono);
                EXPECT_EQ(f.mainDataBegin, 0);  // no bits borrowed from an earlier block
            }
            EXPECT_EQ(b.seekSamples, start - position);
            if (k == 0) {
                EXPECT_EQ(b.seekSamples, latency);
            } else {
                EXPECT_GE(b.seekSamples, 0);
                EXPECT_LT(b.seekSamples, 576);  // its movie frame starts in its first MP3 frame
            }
            position += b.sampleCount;
            if (k + 1 < blocks.size()) {
                EXPECT_LE(position, end);
                EXPECT_GT(position + 576, end);  // no frame that was due is left for later
            } else {
                EXPECT_GE(position, end);  // the sound lasts to the movie's end
                EXPECT_LT(position - b.frames.back().samples, end);
            }
        }
    }
}

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// ffmpeg's own SWF reader walks every tag by its header; a wrong length, a
// wrong sound head or a damaged picture shows as a complaint or a wrong stream.
TEST_F(Mp3Stream, FfprobeReadsAWholeMovieWithDrawingPicturesAndTwoBoardsWithoutComplaint)
{
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffprobe.isEmpty() || ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    addSound(*doc.audio, 0, 20, 2000);
    addSound(*doc.audio, 1, 10, -2000);
    doc.boardCount = 2;
    add(0, 1, EVENTKIND_POINTER, EVENTPHASE_DOWN, 400, 300);
    add(0, 2, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100, 4);
    add(0, 2, EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 200, 4);
    add(0, 3, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1100, 750, 2);
    add(0, 3, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1000, 750, 2);
    add(0, 4, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 50, 60);
    add(0, 4, EVENTKIND_ERASE, EVENTPHASE_DOWN, 250, 350);
    Event picture;
    picture.frame = 5;
    picture.kind = EVENTKIND_IMAGE;
    picture.phase = EVENTPHASE_DOWN;
    picture.x = 100;
    picture.y = 200;
    picture.width = 400;
    picture.height = 300;
    auto image = std::make_shared<QImage>(64, 48, QImage::Format_RGB32);
    image->fill(qRgb(20, 120, 220));
    picture.setImage(image);
    doc.boards[0].append(picture);
    add(1, 1, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10, 3);
    add(1, 1, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, 1400, 3);
    exportMovie();

    const QStringList probeArgs = {"-v", "error", "-probesize", "100M", "-analyzeduration", "100M", "-show_entries",
                                   "stream=codec_type,codec_name,sample_rate,channels,width,height", "-of",
                                   "compact", path()};
    const ToolRun probe = runTool(ffprobe, probeArgs);
    ASSERT_EQ(probe.exitCode, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.err.isEmpty()) << probe.err.toStdString();
    EXPECT_EQ(probe.out.split('\n', Qt::SkipEmptyParts),
              (QStringList{"stream|codec_name=mp3|codec_type=audio|sample_rate=22050|channels=1",
                           "stream|codec_name=mjpeg|codec_type=video|width=64|height=48"}));

    // Every MP3 frame and the picture decode without a word.
    const ToolRun decode = runTool(ffmpeg, {"-nostdin", "-v", "error", "-probesize", "100M", "-analyzeduration",
                                            "100M", "-i", path(), "-map", "0", "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_TRUE(decode.err.isEmpty()) << decode.err.toStdString();
}

}  // namespace
