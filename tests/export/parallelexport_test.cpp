// The movie exported with its sound encoded on several threads: everything
// but the MP3 bytes is as with one job, and the sound is heard as with one
// job, board by board and across the cuts inside a long board's sound. The
// web page's sound is the same stream.

#include "tests/export/exportfixture.h"

#include "export/exportjob.h"
#include "export/mp3stream.h"
#include "export/startexport.h"
#include "export/usablecores.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include <sched.h>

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

    // The MP3 stream of the lecture's web page, exported with so many jobs.
    std::vector<std::uint8_t> webPageSound(int jobs)
    {
        const QString file = dir.filePath(QStringLiteral("page.html"));
        QString error;
        ExportOptions options;
        options.jobs = jobs;
        const std::unique_ptr<ExportJob> job = startExportJob(doc, file, ExportFormat::WebPage, options, &error);
        EXPECT_TRUE(job) << error.toStdString();
        if (!job)
            return {};
        while (job->step()) {
        }
        EXPECT_TRUE(job->takeError().isEmpty());
        QFile in(file);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("<script type=\"application/octet-stream\" id=\"mp3\">([^<]*)</script>"))
                .match(QString::fromUtf8(in.readAll()));
        EXPECT_TRUE(m.hasMatch());
        const QByteArray mp3 = QByteArray::fromBase64(m.captured(1).toLatin1());
        return std::vector<std::uint8_t>(mp3.begin(), mp3.end());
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

// The lag of b against a, within a frame either way, that best matches a's
// three frames from `from`, and how well it matches.
std::pair<long, double> bestLag(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, long from)
{
    double best = -1;
    long bestLag = 0;
    for (long lag = -CHUNK_SAMPLES; lag <= CHUNK_SAMPLES; ++lag) {
        const double c = correlation(a, b, from, 3 * CHUNK_SAMPLES, lag);
        if (c > best) {
            best = c;
            bestLag = lag;
        }
    }
    return {bestLag, best};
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

// Threads of this process now: whatever the test runner or a sanitizer runs
// besides is there before and after alike.
int threadCount()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    return static_cast<int>(tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The threads before an export: ThreadSanitizer starts one of its own with
// the first thread the process starts, so one is started first.
int threadsBefore()
{
    std::thread([] {}).join();
    // A thread just joined may still be listed for a moment: the fewest seen.
    int fewest = threadCount();
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fewest = std::min(fewest, threadCount());
    }
    return fewest;
}

// The test thread on the first `cores` CPUs it may use, and back.
class PinnedThread {
public:
    explicit PinnedThread(int cores)
    {
        sched_getaffinity(0, sizeof(saved_), &saved_);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, n = 0; cpu < CPU_SETSIZE && n < cores; ++cpu)
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &set);
                ++n;
            }
        pinned_ = CPU_COUNT(&set) == cores && sched_setaffinity(0, sizeof(set), &set) == 0;
    }
    ~PinnedThread() { sched_setaffinity(0, sizeof(saved_), &saved_); }
    bool pinned() const { return pinned_; }

private:
    cpu_set_t saved_;
    bool pinned_ = false;
};

// The default number of jobs is the CPUs the exporting thread may run on,
// not the machine's: on one, the movie is the one-job movie; on two, the
// movie of any number of jobs above one, from at most two encoder threads.
TEST_F(ParallelExport, TheDefaultJobsAreTheCoresTheThreadMayRunOn)
{
    makeLecture();
    const auto serial = exportWith(1, dir.filePath("serial.swf"));
    const auto parallel = exportWith(2, dir.filePath("parallel.swf"));
    for (const int cores : {1, 2}) {
        SCOPED_TRACE(testing::Message() << cores << " cores");
        const PinnedThread pin(cores);
        if (!pin.pinned()) {
            std::printf("skipped on %d cores: this process may not run on so many\n", cores);
            continue;
        }
        EXPECT_EQ(usableCores(), cores);
        const int before = threadsBefore();
        int most = before;
        animation::_anim_jobs = 0;
        ASSERT_TRUE(start());
        for (int guard = 0; animation::_anim_active && guard < 1000000; ++guard) {
            exportStep(doc);
            most = std::max(most, threadCount());
        }
        EXPECT_TRUE(takeExportError().isEmpty());
        EXPECT_LE(most - before, cores == 1 ? 0 : cores);
        QFile in(path());
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        EXPECT_TRUE(std::vector<std::uint8_t>(bytes.begin(), bytes.end()) == (cores == 1 ? serial : parallel));
    }
}

// A stream of one segment is encoded on one thread, however many jobs it may
// have: a short lecture starts no threads that have nothing to encode.
TEST(Mp3StreamJobs, NoMoreThreadsThanSegments)
{
    const int before = threadsBefore();
    Mp3Stream stream(8);
    std::vector<std::int16_t> tone(CHUNK_SAMPLES);
    std::vector<std::uint8_t> out;
    int most = before;
    for (int f = 0; f < 30; ++f) {
        for (int i = 0; i < CHUNK_SAMPLES; ++i)
            tone[std::size_t(i)] =
                static_cast<std::int16_t>(5000 * std::sin(2 * M_PI * 440 * (f * CHUNK_SAMPLES + i) / 22050));
        stream.encode(tone.data(), CHUNK_SAMPLES, out);
        most = std::max(most, threadCount());
    }
    stream.finish(out);
    EXPECT_EQ(most - before, 1);
    EXPECT_FALSE(out.empty());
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

// The web page's sound is the movie's stream, from the same encoders: one
// here with one job, the workers' segments with more.
TEST_F(ParallelExport, TheWebPagesSoundIsTheMoviesStreamForAnyNumberOfJobs)
{
    makeLecture();
    for (const int jobs : {1, 4}) {
        SCOPED_TRACE(testing::Message() << jobs << " jobs");
        const Movie movie = readMovie(exportWith(jobs, dir.filePath("movie.swf")));
        std::vector<std::uint8_t> movieSound;
        for (const Tag* t : movie.withCode(19)) {
            const StreamBlock block = readMp3StreamBlock(*t);
            movieSound.insert(movieSound.end(), block.mp3.begin(), block.mp3.end());
        }
        const std::vector<std::uint8_t> pageSound = webPageSound(jobs);
        EXPECT_FALSE(pageSound.empty());
        EXPECT_TRUE(pageSound == movieSound);
    }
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
    const auto a = decodeWithFfmpeg(ffmpeg, serialPath, dir.filePath("serial.raw"));
    const auto b = decodeWithFfmpeg(ffmpeg, parallelPath, dir.filePath("parallel.raw"));
    EXPECT_NEAR(double(a.size()), double(b.size()), CHUNK_SAMPLES);
    const int latency = readSoundStreamHead2(*parallel.withCode(45)[0]).latencySeek.value_or(0);
    for (const int start : boardStarts()) {
        SCOPED_TRACE(start);
        // From a frame before the board to half a second into it.
        const auto [lag, match] = bestLag(a, b, long(start - 1) * CHUNK_SAMPLES + latency);
        EXPECT_GT(match, 0.95);
        EXPECT_LE(std::abs(lag), 2);
    }
}

// One board without a pause: its sound is cut inside, each new encoder
// warming up on the sound before its cut. Rows: a board with cuts in loud
// and quiet sound, and boards that end while a cut is under way.
struct LongBoard {
    const char* name;
    int chunks;
};

void PrintTo(const LongBoard& row, std::ostream* out)
{
    *out << row.name << ", " << row.chunks << " frames";
}

class LongBoardExport : public ParallelExport, public ::testing::WithParamInterface<LongBoard> {
protected:
    // A gliding tone in noise whose level sways from full to near a whisper
    // and back every 70 s, never a run of exact silence.
    void makeLongBoard()
    {
        doc.boardCount = 1;
        doc.audio->selectBoard(0);
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0, 1);
        std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
        for (int f = 0; f < GetParam().chunks; ++f) {
            for (int i = 0; i < CHUNK_SAMPLES; ++i) {
                const double t = double(f * CHUNK_SAMPLES + i) / 22050;
                const double level = 6000 * std::pow(10, -1.25 * (1 + std::cos(2 * M_PI * t / 70)));
                const double v = level * (std::sin(2 * M_PI * (300 + 50 * std::sin(t / 3)) * t) + 0.3 * noise(rng)) +
                                 30 * noise(rng);
                chunk[std::size_t(i)] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
            }
            doc.audio->serviceBuffers();
            doc.audio->processChunk(chunk.data(), f);
            if (f % 10 == 3) {
                add(0, f, EVENTKIND_PEN, EVENTPHASE_DOWN, 100 + f % 1000, 100);
                add(0, f, EVENTKIND_PEN, EVENTPHASE_DRAG, 300, 100 + f % 1000);
            }
        }
    }
};

// Last in the file, with the test above, for the same reason.
// The movie reads whole with every block of whole frames and the SampleCount
// and SeekSamples of one encoder; ffmpeg hears it as the serial movie
// everywhere: in every window of 2048 samples the difference stays 40 dB
// below the serial sound (without the pre-roll, windows at the cuts are
// 7 to 20 dB), and the board starts where it does.
TEST_P(LongBoardExport, SoundMatchesTheOneJobMovieAcrossTheCuts)
{
    makeLongBoard();
    const QString serialPath = dir.filePath("serial.swf"), parallelPath = dir.filePath("parallel.swf");
    const std::vector<std::uint8_t> parallelBytes = exportWith(4, parallelPath);
    EXPECT_TRUE(parallelBytes == exportWith(2, dir.filePath("two.swf")));
    const Movie serial = readMovie(exportWith(1, serialPath));
    const Movie parallel = readMovie(parallelBytes);
    ASSERT_EQ(parallel.frameCount, serial.frameCount);
    EXPECT_TRUE(sameTags(withoutBlocks(serial), withoutBlocks(parallel)));
    const auto serialBlocks = serial.withCode(19), parallelBlocks = parallel.withCode(19);
    ASSERT_EQ(parallelBlocks.size(), serialBlocks.size());
    for (std::size_t k = 0; k < parallelBlocks.size(); ++k) {
        const StreamBlock p = readMp3StreamBlock(*parallelBlocks[k]), s = readMp3StreamBlock(*serialBlocks[k]);
        EXPECT_EQ(p.sampleCount, s.sampleCount) << "block " << k;
        EXPECT_EQ(p.seekSamples, s.seekSamples) << "block " << k;
    }

    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const auto a = decodeWithFfmpeg(ffmpeg, serialPath, dir.filePath("serial.raw"));
    const auto b = decodeWithFfmpeg(ffmpeg, parallelPath, dir.filePath("parallel.raw"));
    ASSERT_EQ(a.size(), b.size());
    constexpr std::size_t WINDOW = 2048;
    for (std::size_t from = 0; from < a.size(); from += WINDOW) {
        double signal = 0, error = 0;
        for (std::size_t i = from; i < std::min(a.size(), from + WINDOW); ++i) {
            signal += double(a[i]) * a[i];
            error += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
        }
        EXPECT_LE(error, signal * 1e-4) << "at " << double(from) / 22050 << " s: "
                                        << 10 * std::log10(signal / error) << " dB";
    }
    const int latency = readSoundStreamHead2(*parallel.withCode(45)[0]).latencySeek.value_or(0);
    const auto [lag, match] = bestLag(a, b, latency);
    EXPECT_GT(match, 0.95);
    EXPECT_LE(std::abs(lag), 2);
}

// 2205 samples a frame: the first cut falls at frame 512 and its new encoder
// starts at frame 486.
INSTANTIATE_TEST_SUITE_P(Lengths, LongBoardExport,
                         ::testing::Values(LongBoard{"threeCuts", 1600}, LongBoard{"endsInThePreRoll", 500},
                                           LongBoard{"endsAtTheCut", 511}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
