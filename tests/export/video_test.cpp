// Videos of a lecture, read back with ffmpeg and ffprobe: the codecs, the
// length, a chapter per board, the key frames and the index at the front;
// pictures that match `mirvane-cli render` of the same board and frame; the
// sound where the lecture has it; and what a cancelled or impossible export
// leaves behind.

#include "tests/cli/clirun.h"
#include "tests/export/videoprobe.h"

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "export/movietimeline.h"
#include "export/startexport.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "render/imagecanvas.h"
#include "view/boardrenderer.h"
#include "view/clientarea.h"
#include "view/displaystate.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace mirvane {
namespace {

// Ten movie frames make a second, which the codec test checks as an average rate of 10/1. Movie
// frame 120 therefore starts at 12.0 s.
constexpr double FRAME_SECONDS = 0.1;
// Both sides must be even, or the export refuses to start. The shape is that of a board, taken
// here as 2000 by 1500 units, so one unit is 0.16 pixel both ways and (700, 700) falls on pixel
// (112, 112).
const QSize SIZE(320, 240);

// A lecture in memory with noise for sound (a sharp peak for the
// correlation), saved where the command-line tool can read it.
struct Lecture {
    Lecture() { doc.onNewDocument(); }

    // Appends one event to a board's list, at a place in board units and not pixels. Nothing is
    // sorted here, so callers add a board's events in the order of their frames.
    void add(int board, int frame, int kind, int phase, int x, int y, int color = 1)
    {
        doc.boards[static_cast<std::size_t>(board)].append(makeEvent(frame, kind, phase, x, y, color));
    }
    void endAction(int board, int frame) { add(board, frame, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0); }

    // Records repeatable noise on a board and keeps the same samples in sounds, where the sound
    // test looks them up. Each board gets its own seed, so that the noise of one does not match
    // that of another.
    void addNoise(int board, int chunks, unsigned seed)
    {
        doc.audio->selectBoard(board);
        std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
        // The entry is made on first use, so a board that never gets noise has none and the sound
        // test passes over it.
        auto& kept = sounds[board];
        for (int c = 0; c < chunks; ++c) {
            for (std::int16_t& s : chunk) {
                seed = seed * 1664525u + 1013904223u;
                // Takes the upper 16 bits of the seed and brings them into -8000 to 7999. From
                // seed 1 the next seed is 1015568748, whose upper bits are 15496, which gives the
                // sample 7496. The unsigned product may overflow; it just wraps.
                s = static_cast<std::int16_t>(static_cast<int>(seed >> 16) % 16000 - 8000);
            }
            kept.insert(kept.end(), chunk.begin(), chunk.end());
            doc.audio->serviceBuffers();
            // The board's present chunk count is the position for the new chunk, so chunks line up
            // one after another, also when a board gets noise twice.
            doc.audio->processChunk(chunk.data(), doc.audio->boardChunkCount());
        }
        // Back to board 0, whichever board was recorded, so that the document ends up as a new one
        // starts.
        doc.audio->selectBoard(0);
    }

    // Puts a picture on a board as a whole action: the image event with its corner and size in
    // board units, then the end mark on the same frame.
    void addPicture(int board, int frame, int x, int y, int w, int h, std::shared_ptr<QImage> picture)
    {
        Event e = makeEvent(frame, EVENTKIND_IMAGE, EVENTPHASE_DOWN, x, y, 1);
        e.width = w;
        e.height = h;
        e.setImage(std::move(picture));
        doc.boards[static_cast<std::size_t>(board)].append(e);
        // The board's copy owns the picture now.
        e.releaseImage();
        endAction(board, frame);
    }

    // Writes the document as it is now and returns the path even when saving failed; the failed
    // expectation then marks the test. A second call with the same name writes the same file
    // again.
    QString save(const QString& name = QStringLiteral("lecture.lec"))
    {
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(doc.onSaveDocument(path, &error)) << error.toStdString();
        return path;
    }

    // Worked out anew from the document at each call, so it follows boards and sound added since
    // the last one.
    MovieTimeline timeline() { return movieTimeline(doc); }

    // The order of these members matters: doc is built from host and backend, so both must be
    // declared before it, which also makes them outlive it.
    HeadlessHost host;
    NullWaveBackend backend;
    CScribbleDoc doc{host, host, &backend};
    // Holds the lecture, the videos and the rendered pictures, and removes them from the disk when
    // the Lecture is destroyed.
    QTemporaryDir dir;
    std::map<int, std::vector<std::int16_t>> sounds;
};

// Three boards: a long one with every kind of drawing and a pointer
// gesture, one with a picture, and one with no sound at all.
void drawLecture(Lecture& l)
{
    l.doc.boardCount = 3;
    // A chunk lasts one movie frame, so this is 12 seconds of sound. The key frame test needs a
    // movie of more than ten seconds; keep that in mind before making it shorter.
    l.addNoise(0, 120, 1);
    l.add(0, 10, EVENTKIND_PEN, EVENTPHASE_DOWN, 200, 300, 4);
    // The stroke goes right by 70 units a frame while its height cycles through four steps. At
    // frame 20 it has reached (900, 300), half of its way, which is what the mid-stroke comparison
    // looks at.
    for (int f = 10; f <= 30; ++f)
        l.add(0, f, EVENTKIND_PEN, EVENTPHASE_DRAG, 200 + (f - 10) * 70, 300 + (f % 4) * 60, 4);
    l.add(0, 30, EVENTKIND_PEN, EVENTPHASE_UP, 1600, 300, 4);
    l.endAction(0, 30);
    // A line takes two events on one frame, the start with one end and the line itself with the
    // other. The circle and the erase below pair an anchor with their second point in the same
    // way.
    l.add(0, 50, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 1300, 2);
    l.add(0, 50, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, 900, 2);
    l.endAction(0, 50);
    l.add(0, 70, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1400, 1000, 3);
    l.add(0, 70, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 1100, 1000, 3);
    l.endAction(0, 70);
    // The pointer's tip over white paper, so that the arrow shows.
    l.add(0, 80, EVENTKIND_POINTER, EVENTPHASE_DOWN, 600, 700);
    for (int f = 80; f <= 90; ++f)
        l.add(0, f, EVENTKIND_POINTER, EVENTPHASE_DRAG, 600 + (f - 80) * 20, 700);
    l.add(0, 90, EVENTKIND_POINTER, EVENTPHASE_UP, 800, 700);
    l.endAction(0, 90);
    // The points from (500, 200) to (900, 500) span part of the pen stroke, which passes there in
    // its frames 15 to 20, so the erase has something to take away.
    l.add(0, 100, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 500, 200);
    l.add(0, 100, EVENTKIND_ERASE, EVENTPHASE_DOWN, 900, 500);
    l.endAction(0, 100);

    l.addNoise(1, 40, 2);
    // A gradient, so that a picture shifted or flipped would differ from the right one. The
    // factors keep red at 234 and green at 232 at most, within a byte. Its 4:3 shape is kept by
    // the 1000 by 750 units it is drawn in.
    auto picture = std::make_shared<QImage>(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture->setPixel(x, y, qRgb(x * 6, y * 8, 200));
    // Placed at frame 5, between the moments at frames 2 and 20 that the frame test compares on
    // this board.
    l.addPicture(1, 5, 300, 300, 1000, 750, picture);

    // Everything happens on frame 0, since this board has no sound to give it a length and the
    // comparison looks at its first frame.
    l.add(2, 0, EVENTKIND_THICKPEN, EVENTPHASE_DOWN, 100, 100, 6);
    l.add(2, 0, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 1900, 1400, 6);
    l.add(2, 0, EVENTKIND_THICKPEN, EVENTPHASE_UP, 1900, 1400, 6);
    l.endAction(2, 0);
}

// Asks the command-line tool for the still picture of a board at a frame, the reference for the
// video. The PNG lies beside the lecture and is named by board and frame only, so a later call for
// the same pair in another size overwrites it; the picture is already in memory by then.
QImage render(const QString& lecture, int board, int frame, QSize size = SIZE)
{
    const QString png = QDir(QFileInfo(lecture).absolutePath())
                            .filePath(QStringLiteral("render-%1-%2.png").arg(board).arg(frame));
    const test::CliRun r = test::cli({"render", lecture, "--board", QString::number(board), "--frame",
                                      QString::number(frame), "--size",
                                      QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), png});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Just before a movie frame starts: ffmpeg drops the frames that start
// before the time asked for, so the first it keeps is this one.
double timeOf(long long movieFrame)
{
    // Movie frame 20 starts at 2.0 s and gives 1.98 s: frame 19, at 1.9 s, is dropped and frame 20
    // is kept. The margin of a fifth of a frame also absorbs rounding in the file's time stamps.
    return (static_cast<double>(movieFrame) - 0.2) * FRAME_SECONDS;
}

// What one container must hold. The extension also names the video file and the test instance.
struct Format {
    const char* extension;
    const char* videoCodec;
    const char* audioCodec;
    const char* audioProfile;  // empty: not checked
    int sampleRate;
};

// Opus decodes at 48000 Hz whatever the rate of the sound put in, hence the different rate in the
// second row.
const Format FORMATS[] = {
    {"mp4", "h264", "aac", "LC", 22050},
    {"webm", "vp9", "opus", "", 48000},
};

// One lecture exported once per format for the whole suite.
class VideoOfLecture : public ::testing::TestWithParam<Format> {
protected:
    // Runs once before the tests of both formats. The lecture is saved first because the tool runs
    // as a process of its own and reads it from disk. Without the ffmpeg tools nothing is made and
    // the pointers stay null, which is why SetUp has to skip.
    static void SetUpTestSuite()
    {
        if (!test::haveFfmpegTools())
            return;
        lecture_ = new Lecture;
        drawLecture(*lecture_);
        lecturePath_ = new QString(lecture_->save());
        for (const Format& f : FORMATS) {
            const QString out = lecture_->dir.filePath(QStringLiteral("video.%1").arg(f.extension));
            const test::CliRun r = test::cli({"export", *lecturePath_, out, "--size", "320x240"});
            EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        }
    }
    // Also runs when the setup returned early; deleting a null pointer does nothing. Destroying
    // the lecture removes its folder and the exported videos with it.
    static void TearDownTestSuite()
    {
        delete lecturePath_;
        delete lecture_;
        lecturePath_ = nullptr;
        lecture_ = nullptr;
    }
    // A skip here keeps the test body from running, so lecture() and lecturePath() are not called
    // while their pointers are null.
    void SetUp() override
    {
        if (!test::haveFfmpegTools())
            GTEST_SKIP() << "ffmpeg and ffprobe are not installed (scripts/setup --test installs them)";
    }

    QString video() const { return lecture_->dir.filePath(QStringLiteral("video.%1").arg(GetParam().extension)); }
    Lecture& lecture() const { return *lecture_; }
    const QString& lecturePath() const { return *lecturePath_; }

    static Lecture* lecture_;
    static QString* lecturePath_;
};

Lecture* VideoOfLecture::lecture_ = nullptr;
QString* VideoOfLecture::lecturePath_ = nullptr;

// GoogleTest finds this by the type of its argument and uses it to show the parameter; otherwise
// it would print the bytes of the struct.
void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.extension;
}

// Supplies the last part of the test's name. GoogleTest wants such names unique and made of
// letters, digits and underscores, so an extension added to the table must be so too.
std::string formatName(const ::testing::TestParamInfo<Format>& info)
{
    return info.param.extension;
}

TEST_P(VideoOfLecture, HasTheCodecsTheLengthOfTheMovieAndAChapterPerBoard)
{
    const QJsonObject info = test::probe(video());
    const MovieTimeline timeline = lecture().timeline();
    QJsonObject picture;
    QJsonObject sound;
    // The order of the streams is not relied on. If one is missing, its object stays empty and the
    // expectations below fail on empty values.
    for (const QJsonValue& v : info.value("streams").toArray()) {
        const QJsonObject s = v.toObject();
        if (s.value("codec_type") == "video")
            picture = s;
        else if (s.value("codec_type") == "audio")
            sound = s;
    }
    EXPECT_EQ(picture.value("codec_name").toString(), GetParam().videoCodec);
    EXPECT_EQ(picture.value("pix_fmt").toString(), "yuv420p");
    EXPECT_EQ(picture.value("width").toInt(), SIZE.width());
    EXPECT_EQ(picture.value("height").toInt(), SIZE.height());
    EXPECT_EQ(picture.value("avg_frame_rate").toString(), "10/1");
    EXPECT_EQ(sound.value("codec_name").toString(), GetParam().audioCodec);
    EXPECT_EQ(sound.value("channels").toInt(), 1);
    // ffprobe writes this number as a JSON string, so it goes through toString; toInt on the value
    // itself would give 0. The durations and start times below are read the same way.
    EXPECT_EQ(sound.value("sample_rate").toString().toInt(), GetParam().sampleRate);
    if (*GetParam().audioProfile) {
        EXPECT_EQ(sound.value("profile").toString(), GetParam().audioProfile);
    }

    const double length = static_cast<double>(timeline.totalFrames()) * FRAME_SECONDS;
    // A frame of tolerance, because sound is coded in blocks that need not end exactly with the
    // last picture.
    EXPECT_NEAR(info.value("format").toObject().value("duration").toString().toDouble(), length, FRAME_SECONDS);

    const QJsonArray chapters = info.value("chapters").toArray();
    // The loop below indexes the array by board, so a wrong count must stop the test here.
    ASSERT_EQ(chapters.size(), timeline.boards());
    for (int b = 0; b < timeline.boards(); ++b) {
        const QJsonObject c = chapters[b].toObject();
        EXPECT_NEAR(c.value("start_time").toString().toDouble(), timeline.boardStart(b) * FRAME_SECONDS, 0.001);
        EXPECT_EQ(c.value("tags").toObject().value("title").toString(), QStringLiteral("Board %1").arg(b + 1));
    }
}

TEST_P(VideoOfLecture, PlayersCanSeekToAKeyFrameAtLeastEveryTenSeconds)
{
    const std::vector<double> keys = test::keyFrameTimes(video());
    ASSERT_FALSE(keys.empty());
    EXPECT_NEAR(keys.front(), 0.0, 0.01);
    const double length = static_cast<double>(lecture().timeline().totalFrames()) * FRAME_SECONDS;
    ASSERT_GT(length, 10.0) << "the lecture must be long enough to need a second key frame";
    // The movie's end is added as a last border, so the stretch after the last key frame is held
    // to ten seconds as well. Key frames at 0 and 10 in a movie of 17 seconds would give gaps of
    // 10 and 7.
    std::vector<double> ends = keys;
    ends.push_back(length);
    for (std::size_t i = 1; i < ends.size(); ++i)
        EXPECT_LE(ends[i] - ends[i - 1], 10.0 + 0.001) << "after the key frame at " << ends[i - 1] << " s";
}

TEST_P(VideoOfLecture, FramesMatchTheRenderOfTheirBoardAndFrame)
{
    const MovieTimeline t = lecture().timeline();
    struct Moment {
        const char* what;
        long long movieFrame;
        int board;
        int frame;
    };
    // Frame f of a board is movie frame boardStart + f, and the last one is f = chunks. With 120
    // chunks board 0 ends on its frame 120 and the pause starts one later, so half the gap further
    // on is well inside the pause.
    const Moment moments[] = {
        {"mid-stroke", t.boardStart(0) + 20, 0, 20},
        {"after the erase", t.boardStart(0) + 110, 0, 110},
        {"the board's last frame", t.boardStart(0) + t.chunks(0), 0, t.chunks(0)},
        {"a pause shows the board's final picture", t.boardStart(0) + t.chunks(0) + 1 + MOVIE_GAP_FRAMES / 2, 0,
         t.chunks(0)},
        {"before the picture", t.boardStart(1) + 2, 1, 2},
        {"the picture", t.boardStart(1) + 20, 1, 20},
        {"a board without sound", t.boardStart(2), 2, 0},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        const QImage decoded = test::frameAt(video(), timeOf(m.movieFrame));
        const QImage rendered = render(lecturePath(), m.board, m.frame);
        // The sizes must agree before pixels are compared; a frame that could not be decoded also
        // stops here.
        ASSERT_EQ(decoded.size(), SIZE);
        // Both codecs lose detail and halve the colour resolution, so the pictures are compared by
        // their mean difference and not for equality.
        EXPECT_LT(test::meanChannelDifference(decoded, rendered), 3.0);
    }
    // The drawing changes between the moments compared, so a frame from
    // elsewhere would not pass for the right one.
    EXPECT_GT(test::meanChannelDifference(render(lecturePath(), 0, 20), render(lecturePath(), 0, 110)), 0.5);
}

TEST_P(VideoOfLecture, ThePointerShowsAsAnArrowUntilItIsLetGo)
{
    const MovieTimeline t = lecture().timeline();
    // Frame 85 of board 0 has the pointer at board point (700, 700): pixel (112, 112).
    const QPoint tip(700 * SIZE.width() / 2000, 700 * SIZE.height() / 1500);
    // The darkest pixel of a few below and right of a point.
    const auto darkest = [](const QImage& image, QPoint at) {
        int least = 255;
        for (int y = 3; y <= 7; ++y)
            for (int x = 1; x <= 3; ++x)
                least = std::min(least, qGray(image.pixel(at + QPoint(x, y))));
        return least;
    };
    const QImage during = test::frameAt(video(), timeOf(t.boardStart(0) + 85));
    // The still render leaves the pointer out. Exact white there means that darkness in the video
    // at this place comes from the arrow and not from the drawing.
    ASSERT_EQ(darkest(render(lecturePath(), 0, 85), tip), 255) << "the paper under the arrow is white";
    EXPECT_LT(darkest(during, tip), 80) << "the arrow's body lies below and right of its tip";
    EXPECT_GT(darkest(during, tip - QPoint(8, 0)), 200) << "and nothing left of it";

    // Frame 95 lies after the release at frame 90 and before the erase at frame 100, so only the
    // pointer has changed since frame 85.
    const QImage after = test::frameAt(video(), timeOf(t.boardStart(0) + 95));
    EXPECT_GT(darkest(after, tip), 200) << "let go, the arrow is gone";
}

TEST_P(VideoOfLecture, TheSoundOfEveryBoardStartsWithItsBoardAndThePausesAreSilent)
{
    const std::vector<std::int16_t> track = test::decodedSound(video());
    const MovieTimeline t = lecture().timeline();
    // Counted at CHUNK_SAMPLES a movie frame for both formats, so decodedSound has to return the
    // track at the lecture's own rate, also for the WebM file at 48000 Hz.
    EXPECT_NEAR(static_cast<double>(track.size()), static_cast<double>(t.totalFrames() * CHUNK_SAMPLES),
                CHUNK_SAMPLES);
    for (const auto& [board, samples] : lecture().sounds) {
        SCOPED_TRACE(board);
        // The board's first two chunks, looked for within two frames either side.
        const std::vector<std::int16_t> start(samples.begin(), samples.begin() + 2 * CHUNK_SAMPLES);
        // Noise matches itself at one offset only, so a high correlation settles where the board's
        // sound lies. The search spans two frames either side, but the offset must stay under one.
        const test::Match m = test::bestMatch(track, start, t.boardStart(board) * CHUNK_SAMPLES, 2 * CHUNK_SAMPLES);
        EXPECT_GT(m.correlation, 0.5);
        EXPECT_LT(std::abs(m.offset), CHUNK_SAMPLES) << "the sound lies " << m.offset << " samples off";
    }
    // The middle of the pause after board 0.
    const long long pause = (t.boardStart(0) + t.chunks(0) + 10) * CHUNK_SAMPLES;
    double energy = 0;
    for (long long i = pause; i < pause + 10 * CHUNK_SAMPLES; ++i)
        energy += std::abs(track[static_cast<std::size_t>(i)]);
    // The mean level of a sample; the noise itself would come to about 4000, while a lossy codec
    // may leave a little in silence.
    EXPECT_LT(energy / (10 * CHUNK_SAMPLES), 20.0);
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoOfLecture, ::testing::ValuesIn(FORMATS), formatName);

TEST(Mp4Video, HoldsItsIndexBeforeItsPicturesSoThatItPlaysWhileItDownloads)
{
    if (!test::haveFfmpegTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    Lecture l;
    l.addNoise(0, 5, 3);
    const QString out = l.dir.filePath(QStringLiteral("fast.mp4"));
    ASSERT_EQ(test::cli({"export", l.save(), out, "--size", "64x48"}).exitCode, 0);
    const QStringList boxes = test::topLevelBoxes(out);
    // Both boxes must be there before their places are compared: indexOf gives -1 for a missing
    // one, and a file without moov would pass the comparison.
    ASSERT_TRUE(boxes.contains("moov") && boxes.contains("mdat")) << boxes.join(' ').toStdString();
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat")) << boxes.join(' ').toStdString();
}

// Lectures at the edges: no sound at all, every board in use.
TEST(VideoEdges, ALectureWithoutSoundAndOneWithAHundredBoardsMakeWholeVideos)
{
    if (!test::haveFfmpegTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    struct Row {
        const char* what;
        int boards;
    };
    for (const Row& row : {Row{"no sound", 1}, Row{"a hundred boards", MAX_BOARDS}}) {
        SCOPED_TRACE(row.what);
        Lecture l;
        l.doc.boardCount = row.boards;
        for (int b = 0; b < row.boards; ++b) {
            // The start moves 10 units right with each board, so no two boards carry the same
            // drawing.
            l.add(b, 0, EVENTKIND_PEN, EVENTPHASE_DOWN, 100 + b * 10, 100);
            l.add(b, 0, EVENTKIND_PEN, EVENTPHASE_DRAG, 1000, 1000);
            l.add(b, 0, EVENTKIND_PEN, EVENTPHASE_UP, 1000, 1000);
            l.endAction(b, 0);
        }
        const QString out = l.dir.filePath(QStringLiteral("edge.mp4"));
        const test::CliRun r = test::cli({"export", l.save(), out, "--size", "64x48"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject info = test::probe(out);
        const MovieTimeline t = l.timeline();
        EXPECT_NEAR(info.value("format").toObject().value("duration").toString().toDouble(),
                    static_cast<double>(t.totalFrames()) * FRAME_SECONDS, FRAME_SECONDS);
        EXPECT_EQ(info.value("chapters").toArray().size(), row.boards);
        // The last board is the strictest to look at, since an error in the length of any board
        // before it would shift its start.
        EXPECT_LT(test::meanChannelDifference(test::frameAt(out, timeOf(t.boardStart(row.boards - 1))),
                                              render(l.save(), row.boards - 1, 0, QSize(64, 48))),
                  3.0);
    }
}

// The window's own replay of a board, as the command-line render draws it.
QImage renderInProcess(CScribbleDoc& doc, int board, int frame, QSize size)
{
    // The canvas and the client area are declared before the renderer that works on them, so they
    // outlive it. The board is chosen before it is cleared, and the replay starts at frame 0
    // because a picture is the sum of the events up to its frame.
    ImageCanvas canvas(size);
    FixedClientArea client(size);
    BoardRenderer renderer(doc, canvas, client);
    renderer.boardIndex = board;
    renderer.clearBoard();
    renderer.renderRange(0, frame);
    // A deep copy, so that the result does not depend on the canvas, which ends with this
    // function.
    return canvas.image().copy();
}

// Steps until the job reports that nothing is left. That says nothing about success, so callers
// read takeError afterwards. The limit ends the loop if a job never finishes.
void runToTheEnd(ExportJob& job)
{
    for (int guard = 0; job.step() && guard < 1000000; ++guard) {
    }
}

TEST(VideoEdges, APictureThatDidNotDecodeShowsAsTheWindowShowsIt)
{
    if (!test::haveFfmpegTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    Lecture l;
    l.addNoise(0, 10, 4);
    // A null image behind a valid pointer stands for a picture that could not be decoded.
    l.addPicture(0, 3, 400, 300, 1000, 800, std::make_shared<QImage>());
    const QString out = l.dir.filePath(QStringLiteral("broken.webm"));
    ExportOptions options;
    options.videoSize = SIZE;
    QString error;
    std::unique_ptr<ExportJob> job = startExportJob(l.doc, out, ExportFormat::WebM, options, &error);
    ASSERT_TRUE(job) << error.toStdString();
    runToTheEnd(*job);
    ASSERT_TRUE(job->takeError().isEmpty());
    const QImage expected = renderInProcess(l.doc, 0, 5, SIZE);
    // The corner at (400, 300) falls on pixel (64, 48). Without this check an expected picture
    // left blank could match a blank video.
    EXPECT_LT(qGray(expected.pixel(400 * SIZE.width() / 2000, 300 * SIZE.height() / 1500)), 100)
        << "the frame's corner is drawn";
    // Takes board 0 to start at movie frame 0, so movie frame 5 is the board's frame 5, two after
    // the picture is placed.
    EXPECT_LT(test::meanChannelDifference(test::frameAt(out, timeOf(5)), expected), 3.0);
}

// The lecturer's windows may be zoomed or show the overview; the video shows
// every board whole, and the windows keep their flags.
TEST(VideoEdges, ZoomAndTheOverviewOfTheWindowsStayOutOfTheVideo)
{
    if (!test::haveFfmpegTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    Lecture l;
    l.addNoise(0, 10, 8);
    l.add(0, 2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 100, 2);
    l.add(0, 2, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 1900, 1400, 2);
    l.endAction(0, 2);
    // Drawn while both flags are still off, so it shows the whole board.
    const QImage expected = renderInProcess(l.doc, 0, 10, SIZE);
    display::zoomOn = true;
    display::subWindowOn = true;
    ExportOptions options;
    options.videoSize = SIZE;
    QString error;
    const QString out = l.dir.filePath(QStringLiteral("whole.mp4"));
    std::unique_ptr<ExportJob> job = startExportJob(l.doc, out, ExportFormat::Mp4, options, &error);
    ASSERT_TRUE(job) << error.toStdString();
    runToTheEnd(*job);
    EXPECT_TRUE(display::zoomOn);
    EXPECT_TRUE(display::subWindowOn);
    // The flags are shared by the whole process and would carry over into later tests.
    display::reset();
    EXPECT_LT(test::meanChannelDifference(test::frameAt(out, timeOf(10)), expected), 3.0);
}

// A cancelled export, or one that cannot start, leaves the folder as it was.
TEST(VideoFiles, CancellingLeavesAFileAlreadyThereAndNothingElse)
{
    for (const ExportFormat format : {ExportFormat::Mp4, ExportFormat::WebM}) {
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::string(exportFormatInfo(format).option) + (existing ? " over a file" : ""));
            Lecture l;
            l.addNoise(0, 30, 5);
            const QString out = l.dir.filePath(QStringLiteral("out.video"));
            if (existing) {
                QFile old(out);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("an older video");
            }
            // Hidden entries are listed too, so a temporary file with a leading dot would not go
            // unnoticed.
            const QStringList before = QDir(l.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            ExportOptions options;
            options.videoSize = QSize(64, 48);
            QString error;
            std::unique_ptr<ExportJob> job = startExportJob(l.doc, out, format, options, &error);
            ASSERT_TRUE(job) << error.toStdString();
            // Ten steps must leave work to do, or the cancel would come after the end and prove
            // nothing. The 30 chunks of noise see to that.
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(job->step());
            job->cancel();
            EXPECT_FALSE(job->step());
            // Cancelling is not an error, so there is no message to show.
            EXPECT_TRUE(job->takeError().isEmpty());
            // The job is destroyed before the folder is listed, so whatever it removes on its way
            // out counts as well.
            job.reset();
            EXPECT_EQ(QDir(l.dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
            if (existing) {
                QFile old(out);
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                // The listing compares names only; the contents show whether the old file was
                // touched.
                EXPECT_EQ(old.readAll(), "an older video");
            }
        }
    }
}

TEST(VideoFiles, AFinishedExportReplacesTheFileAndLeavesNoPartBehind)
{
    Lecture l;
    l.addNoise(0, 3, 6);
    const QString out = l.dir.filePath(QStringLiteral("done.webm"));
    {
        // The block closes the file, so its text is on disk before the export replaces it.
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older video");
    }
    ExportOptions options;
    options.videoSize = QSize(64, 48);
    QString error;
    std::unique_ptr<ExportJob> job = startExportJob(l.doc, out, ExportFormat::WebM, options, &error);
    ASSERT_TRUE(job) << error.toStdString();
    runToTheEnd(*job);
    EXPECT_TRUE(job->takeError().isEmpty());
    EXPECT_EQ(job->progress().percent(), 100);
    QFile done(out);
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    EXPECT_EQ(done.read(4), QByteArray("\x1a\x45\xdf\xa3", 4)) << "a Matroska file";
    EXPECT_EQ(QDir(l.dir.path()).entryList({"*.part"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(VideoFiles, AnExportThatCannotStartSaysWhy)
{
    Lecture l;
    // An ordinary file, used below where a path needs a folder.
    QFile plain(l.dir.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Row {
        const char* what;
        QString path;
        QSize size;
        const char* message;
    };
    // Each row has one thing wrong: the first three a bad path with a good size, the last a good
    // path with an odd width. Video in yuv420p stores colour at half size both ways and so needs
    // even sides.
    const Row rows[] = {
        {"a missing folder", l.dir.filePath(QStringLiteral("no/such/out.mp4")), SIZE, "Could not write"},
        {"a file for a folder", l.dir.filePath(QStringLiteral("plain/out.mp4")), SIZE, "Could not write"},
        {"a folder for the file", l.dir.path(), SIZE, "not a regular file"},
        {"an odd width", l.dir.filePath(QStringLiteral("odd.mp4")), QSize(321, 240), "even"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ExportOptions options;
        options.videoSize = row.size;
        QString error;
        EXPECT_FALSE(startExportJob(l.doc, row.path, ExportFormat::Mp4, options, &error));
        EXPECT_TRUE(error.contains(QLatin1String(row.message))) << error.toStdString();
    }
    EXPECT_EQ(QDir(l.dir.path()).entryList({"*.part", "*.mp4"}, QDir::Files | QDir::Hidden).size(), 0);
}

TEST(VideoFiles, TheCommandLineTakesTheFormatFromTheNameOrFromFormat)
{
    Lecture l;
    l.addNoise(0, 2, 7);
    const QString lecture = l.save();
    struct Row {
        QStringList args;
        QByteArray head;  // the file's first bytes
        // An MP4 file opens with the four-byte size of its first box, so the type ftyp stands at
        // byte 4; a Matroska file has its mark at byte 0.
        int offset;
    };
    const Row rows[] = {
        {{"export", lecture, l.dir.filePath("a.mp4"), "--size", "64x48"}, "ftyp", 4},
        {{"export", lecture, l.dir.filePath("b.webm"), "--size", "64x48"}, QByteArray("\x1a\x45\xdf\xa3", 4), 0},
        {{"export", lecture, l.dir.filePath("c.video"), "--format", "webm", "--size", "64x48"},
         QByteArray("\x1a\x45\xdf\xa3", 4), 0},
    };
    for (const Row& row : rows) {
        const test::CliRun r = test::cli(row.args);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The output path is the third argument in each row; keep it there when adding one.
        QFile f(row.args[2]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().mid(row.offset, row.head.size()), row.head) << row.args[2].toStdString();
    }
    const test::CliRun odd = test::cli({"export", lecture, l.dir.filePath("d.mp4"), "--size", "65x48"});
    EXPECT_EQ(odd.exitCode, 2);
    EXPECT_TRUE(odd.err.contains("even")) << odd.err.toStdString();
}

// A program whose video module is missing exports every other format and
// says, for a video, that it cannot make one.
TEST(VideoFiles, WithoutItsModuleOnlyTheVideoExportFailsAndSaysWhy)
{
    Lecture l;
    l.addNoise(0, 2, 8);
    const QString lecture = l.save();
    // The tool alone in a folder of its own: no lib/mirvane beside it.
    ASSERT_TRUE(QDir(l.dir.path()).mkpath(QStringLiteral("lonely/bin")));
    const QString lonely = l.dir.filePath(QStringLiteral("lonely/bin/mirvane-cli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MIRVANE_CLI), lonely));
    // Does what test::cli does, but starts the copied tool. It waits up to 60 seconds for the
    // process before reading its exit code and output.
    const auto run = [&](const QString& out) {
        QProcess p;
        p.start(lonely, {"export", lecture, out, "--size", "64x48"});
        EXPECT_TRUE(p.waitForFinished(60000)) << out.toStdString();
        return test::CliRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    };
    for (const char* name : {"a.mp4", "b.webm"}) {
        SCOPED_TRACE(name);
        const test::CliRun r = run(l.dir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(r.exitCode, 2);
        // The message names the file without its folder, although the tool was given the whole
        // path.
        EXPECT_TRUE(r.err.startsWith(QByteArray("mirvane-cli: Could not export ") + name +
                                     ": the video module cannot be loaded"))
            << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("mirvane_video")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(l.dir.filePath(QString::fromLatin1(name))));
    }
    // The same copy must still export these, which shows that the failures above come from the
    // missing module and not from a copy that cannot run.
    for (const char* name : {"c.swf", "d.html"}) {
        SCOPED_TRACE(name);
        const test::CliRun r = run(l.dir.filePath(QString::fromLatin1(name)));
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_GT(QFileInfo(l.dir.filePath(QString::fromLatin1(name))).size(), 0);
    }
}

}  // namespace
}  // namespace mirvane
