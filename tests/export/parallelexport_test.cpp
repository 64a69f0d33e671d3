// The movie exported with its sound encoded on several threads: everything
// but the MP3 bytes is as with one job, and the sound is heard as with one
// job, board by board.

#include "tests/export/exportfixture.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstring>

using namespace mirvane;
using namespace mirvane::test;

namespace {

class ParallelExport : public ExportFixture {
protected:
    // Boards of different lengths, each a tone rising from its first frame
    // and a stroke now and then.
    void makeLecture()
    {
        doc.boardCount = static_cast<int>(std::size(chunks));
        for (int b = 0; b < doc.boardCount; ++b) {
            doc.audio->selectBoard(b);
            std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
            for (int f = 0; f < chunks[b]; ++f) {
                for (int i = 0; i < CHUNK_SAMPLES; ++i) {
                    const double t = double(f * CHUNK_SAMPLES + i) / 22050;
                    chunk[std::size_t(i)] = static_cast<std::int16_t>(
                        7000 * std::sin(2 * M_PI * (150 * (b + 1) * t + 200 * t * t)));
                }
                doc.audio->serviceBuffers();
                doc.audio->processChunk(chunk.data(), f);
                if (f % 4 == 1) {
                    add(b, f, EVENTKIND_PEN, EVENTPHASE_DOWN, 100 + 10 * f, 100);
                    add(b, f, EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 100 + 10 * f);
                }
            }
        }
    }

    std::vector<std::uint8_t> exportWith(int jobs, const QString& file)
    {
        animation::_anim_jobs = jobs;
        QString error;
        EXPECT_TRUE(startExport(doc, file, EXPORT_SWF, &error)) << error.toStdString();
        finish();
        EXPECT_TRUE(takeExportError().isEmpty());
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    // Movie frame of each board's first frame.
    std::vector<int> boardStarts() const
    {
        std::vector<int> starts{0};
        for (std::size_t b = 0; b + 1 < std::size(chunks); ++b)
            starts.push_back(starts.back() + chunks[b] + 31);
        return starts;
    }

    const int chunks[4] = {15, 40, 3, 25};
};

std::vector<Tag> withoutBlocks(const Movie& m)
{
    std::vector<Tag> tags;
    for (const Tag& t : m.tags)
        if (t.code != 19)
            tags.push_back(t);
    return tags;
}

bool sameTags(const std::vector<Tag>& a, const std::vector<Tag>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].body != b[i].body)
            return false;
    return true;
}

std::vector<std::int16_t> decode(const QString& ffmpeg, const QString& movie, const QString& raw)
{
    QProcess p;
    p.start(ffmpeg, {"-v", "error", "-nostdin", "-y", "-i", movie, "-f", "s16le", "-ac", "1", "-ar", "22050", raw});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile in(raw);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    std::vector<std::int16_t> v(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(v.data(), bytes.constData(), v.size() * 2);
    return v;
}

double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, long from, long n,
                   long lag)
{
    double ab = 0, aa = 0, bb = 0;
    for (long i = from; i < from + n; ++i) {
        if (i < 0 || i + lag < 0 || std::size_t(i) >= a.size() || std::size_t(i + lag) >= b.size())
            continue;
        ab += double(a[std::size_t(i)]) * b[std::size_t(i + lag)];
        aa += double(a[std::size_t(i)]) * a[std::size_t(i)];
        bb += double(b[std::size_t(i + lag)]) * b[std::size_t(i + lag)];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// Where the segments begin does not depend on how many threads encode them.
TEST_F(ParallelExport, AnyNumberOfJobsAboveOneGivesTheSameMovieAndOneJobTheSerialOne)
{
    makeLecture();
    const auto two = exportWith(2, dir.filePath("two.swf"));
    const auto eight = exportWith(8, dir.filePath("eight.swf"));
    EXPECT_TRUE(two == eight);
    const auto one = exportWith(1, dir.filePath("one.swf"));
    EXPECT_FALSE(one == two);
    EXPECT_TRUE(one == exportWith(1, dir.filePath("again.swf")));
}

// Escape in the middle of a board: the workers stop and are waited for, no
// file is written, and the next export runs as usual.
TEST_F(ParallelExport, CancellingStopsTheEncodersAndLeavesNoMovie)
{
    makeLecture();
    animation::_anim_jobs = 3;
    ASSERT_TRUE(start());
    for (int i = 0; i < 60; ++i)
        exportStep(doc);
    ASSERT_TRUE(animation::_anim_active);
    const auto before = std::chrono::steady_clock::now();
    animation::anim_cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(20));  // against a hang only
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_FALSE(QFile::exists(path()));
    const Movie m = exportMovie();
    EXPECT_EQ(m.withCode(19).size(), m.frameCount);
}

// Last in the file: under ThreadSanitizer, a child process started from a
// threaded test confuses what the tests after it report.
// Both movies read whole by our reader, blocks included, and the same but for
// the blocks; the sound as ffmpeg decodes it is the serial one at every
// board's start: the best match lies within a frame, in fact within samples.
TEST_F(ParallelExport, SoundMatchesTheOneJobMovieAtEveryBoardsStart)
{
    makeLecture();
    const QString serialPath = dir.filePath("serial.swf"), parallelPath = dir.filePath("parallel.swf");
    const Movie serial = readMovie(exportWith(1, serialPath));
    const Movie parallel = readMovie(exportWith(4, parallelPath));
    EXPECT_EQ(parallel.frameCount, serial.frameCount);
    EXPECT_EQ(parallel.frames().size(), serial.frames().size());
    for (const Tag* t : parallel.withCode(19))
        readMp3StreamBlock(*t);
    EXPECT_TRUE(sameTags(withoutBlocks(serial), withoutBlocks(parallel)));
    EXPECT_NE(serial.withCode(19).size(), 0u);

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto a = decode(ffmpeg, serialPath, dir.filePath("serial.raw"));
    const auto b = decode(ffmpeg, parallelPath, dir.filePath("parallel.raw"));
    EXPECT_NEAR(double(a.size()), double(b.size()), CHUNK_SAMPLES);
    const int latency = readSoundStreamHead2(*parallel.withCode(45)[0]).latencySeek.value_or(0);
    for (const int start : boardStarts()) {
        SCOPED_TRACE(start);
        // From a frame before the board to half a second into it.
        const long from = long(start - 1) * CHUNK_SAMPLES + latency;
        double best = -1;
        long bestLag = 0;
        for (long lag = -CHUNK_SAMPLES; lag <= CHUNK_SAMPLES; ++lag) {
            const double c = correlation(a, b, from, 3 * CHUNK_SAMPLES, lag);
            if (c > best) {
                best = c;
                bestLag = lag;
            }
        }
        EXPECT_GT(best, 0.95);
        EXPECT_LE(std::abs(bestLag), 2);
    }
}

}  // namespace
