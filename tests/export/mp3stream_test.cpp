// The movie's sound checked by a decoder that is not ours: ffmpeg reads the
// MP3 stream out of the movie, and what it hears must be what was recorded.

#include "tests/export/exportfixture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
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

TEST_F(Mp3Stream, FfmpegDecodesTheRecordedSoundFromTheMovie)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";

    constexpr int frames = 50;
    const std::vector<std::int16_t> recorded = chirp(frames);
    doc.audio->selectBoard(0);
    for (int f = 0; f < frames; ++f) {
        doc.audio->serviceBuffers();
        doc.audio->processChunk(recorded.data() + static_cast<std::size_t>(f) * CHUNK_SAMPLES, f);
    }
    exportMovie();

    const QString raw = dir.filePath(QStringLiteral("sound.raw"));
    QProcess p;
    p.start(ffmpeg, {"-v", "error", "-nostdin", "-i", path(), "-f", "s16le", "-ac", "1", "-ar", "22050", raw});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile in(raw);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    std::vector<std::int16_t> decoded(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(decoded.data(), bytes.constData(), decoded.size() * 2);

    // The lecture's length within one frame (the encoder keeps its last samples).
    EXPECT_NEAR(static_cast<double>(decoded.size()), static_cast<double>(recorded.size()), CHUNK_SAMPLES);

    // The recorded signal, a little late (encoder and decoder delay): found on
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
    EXPECT_GT(correlationAt(recorded, decoded, bestLag, 0, recorded.size() - CHUNK_SAMPLES), 0.95)
        << "best lag " << bestLag;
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
