// The movie's sound checked by a decoder that is not ours: ffmpeg reads the
// MP3 stream out of the movie, and what it hears must be what was recorded.

#include "tests/export/exportfixture.h"

#include <QFile>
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

}  // namespace
