// A slide from `mirvane-cli slides` with ink over it, in every export, against
// `mirvane-cli render` of the same board: the picture's PNG bytes must come
// through each writer as the board shows them.

#include "tests/export/swfreader.h"
#include "tests/export/videoprobe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using mirvane::test::meanChannelDifference;

constexpr int DEFINE_BITS_JPEG2 = 21;
const QSize BOARD(2000, 1500);
constexpr int LAST_FRAME = 30;  // the board's sound, and the ink drawn through it

bool run(const QString& program, const QStringList& args, QString* error = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MIRVANE_CLI"), QStringLiteral(MIRVANE_CLI));
    p.setProcessEnvironment(env);
    p.start(program, args);
    const bool ok = p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok && error)
        *error = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                 QString::fromLocal8Bit(p.readAllStandardError());
    return ok;
}

class SlidesExportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new QTemporaryDir;
        ASSERT_TRUE(dir_->isValid());
        QString error;
        ASSERT_TRUE(run(QStringLiteral(MIRVANE_WEB_LECTURES), {dir_->path(), QStringLiteral("slides")}, &error))
            << error.toStdString();
        lecture_ = dir_->filePath(QStringLiteral("slides.lec"));
    }
    static void TearDownTestSuite() { delete dir_; }

    static QString path(const QString& name) { return dir_->filePath(name); }

    static QImage render(int frame, QSize size)
    {
        const QString png = path(QStringLiteral("render-%1-%2x%3.png").arg(frame).arg(size.width()).arg(size.height()));
        QString error;
        EXPECT_TRUE(run(QStringLiteral(MIRVANE_CLI),
                        {"render", lecture_, "--board", "0", "--frame", QString::number(frame), "--size",
                         QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), png},
                        &error))
            << error.toStdString();
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }

    static inline QTemporaryDir* dir_ = nullptr;
    static inline QString lecture_;
};

// Each export's picture of the board at its end, or empty where the tool it
// is read back with is missing (said in `skip`).
struct Case {
    const char* what;
    std::function<QImage(const QString& lecture, QString* skip)> picture;
    int frame;     // of the render it is held against
    double bound;  // mean difference per channel, of 255
};

QImage videoFrame(const QString& lecture, const QString& suffix, QString* skip)
{
    if (!mirvane::test::haveFfmpegTools()) {
        *skip = QStringLiteral("ffmpeg is not installed");
        return {};
    }
    const QString video = QFileInfo(lecture).dir().filePath(QStringLiteral("slides.") + suffix);
    QString error;
    EXPECT_TRUE(run(QStringLiteral(MIRVANE_CLI), {"export", lecture, video}, &error)) << error.toStdString();
        return mirvane::test::frameAt(video, LAST_FRAME / 10.0 - 0.05);
}

const Case CASES[] = {
    // The PNG is written from the board's own pixels: nothing may differ.
    {"board image",
     [](const QString& lecture, QString*) {
         const QString out = QFileInfo(lecture).dir().filePath(QStringLiteral("images"));
         QString error;
         EXPECT_TRUE(run(QStringLiteral(MIRVANE_CLI), {"images", lecture, out}, &error)) << error.toStdString();
         return QImage(out + QStringLiteral("/slides - Board 1.png")).convertToFormat(QImage::Format_RGB32);
     },
     LAST_FRAME, 0.5},
    // Poppler draws the page's picture and the ink's paths with its own
    // smoothing: edges differ by a pixel, the picture not at all.
    {"handout page",
     [](const QString& lecture, QString* skip) -> QImage {
         const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
         if (pdftoppm.isEmpty()) {
             *skip = QStringLiteral("pdftoppm (poppler-utils) is not installed");
             return {};
         }
         const QDir dir = QFileInfo(lecture).dir();
         const QString pdf = dir.filePath(QStringLiteral("handout.pdf"));
         QString error;
         EXPECT_TRUE(run(QStringLiteral(MIRVANE_CLI), {"images", lecture, dir.filePath("handout"), "--pdf", pdf}, &error))
             << error.toStdString();
         const QString prefix = dir.filePath(QStringLiteral("page"));
         EXPECT_TRUE(run(pdftoppm, {"-png", "-singlefile", "-scale-to-x", "2000", "-scale-to-y", "1500", pdf, prefix},
                         &error))
             << error.toStdString();
         return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
     },
     LAST_FRAME, 3.0},
    // Lossy codecs on 4:2:0 colour: the slide's red and green edges and the
    // thin ink bleed a little (under 1 here); a missing slide costs over 20.
    {"MP4 video", [](const QString& lecture, QString* skip) { return videoFrame(lecture, "mp4", skip); },
     LAST_FRAME, 2.0},
    {"WebM video", [](const QString& lecture, QString* skip) { return videoFrame(lecture, "webm", skip); },
     LAST_FRAME, 2.0},
};

TEST_F(SlidesExportTest, EachExportShowsTheSlideUnderTheInkAsTheBoardDoes)
{
    // Without the slide the board would be nearly white: the bounds below
    // must be far under what losing it costs.
    const QImage end = render(LAST_FRAME, BOARD);
    ASSERT_EQ(end.size(), BOARD);
    QImage white(BOARD, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_GT(meanChannelDifference(end, white), 20.0);

    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        QString skip;
        QImage shown = c.picture(lecture_, &skip);
        if (!skip.isEmpty()) {
            std::printf("skipped %s: %s\n", c.what, qPrintable(skip));
            continue;
        }
        ASSERT_FALSE(shown.isNull());
        const QImage expected = render(c.frame, shown.size());
        const double difference = meanChannelDifference(shown, expected);
        std::printf("%s (%dx%d): %.2f of 255\n", c.what, shown.width(), shown.height(), difference);
        EXPECT_LT(difference, c.bound);
    }
}

// The movie keeps each picture as a JPEG at the size it is shown: decoded,
// it is the slide as the board shows it before any ink, within what JPEG keeps.
TEST_F(SlidesExportTest, TheMoviesPictureIsTheSlide)
{
    const QString movie = path(QStringLiteral("slides.swf"));
    QString error;
    ASSERT_TRUE(run(QStringLiteral(MIRVANE_CLI), {"export", lecture_, movie}, &error)) << error.toStdString();
    const mirvane::test::Movie parsed = mirvane::test::readMovieFile(movie.toStdString());
    const auto pictures = parsed.withCode(DEFINE_BITS_JPEG2);
    ASSERT_EQ(pictures.size(), 1u);
    if (!mirvane::test::haveFfmpegTools())
        GTEST_SKIP() << "ffmpeg is not installed";
    // Decoded by ffmpeg, which shares no code with the writer.
    const std::vector<std::uint8_t>& body = pictures[0]->body;
    QFile file(path(QStringLiteral("picture.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(body.data()) + 2, static_cast<qint64>(body.size()) - 2);
    file.close();
    const QString decoded = path(QStringLiteral("picture.png"));
    ASSERT_TRUE(run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", file.fileName(), "-y", decoded}, &error))
        << error.toStdString();
    const QImage jpeg = QImage(decoded).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(jpeg.isNull());
    // The 16:9 page across the 4:3 board, white above and below.
    const QSize boardAtPicture(jpeg.width(), jpeg.width() * 3 / 4);
    const QImage board = render(0, boardAtPicture);
    const int top = (boardAtPicture.height() - jpeg.height()) / 2;
    const QImage slide = board.copy(0, top, jpeg.width(), jpeg.height());
    const double difference = meanChannelDifference(jpeg, slide);
    std::printf("movie picture (%dx%d): %.2f of 255\n", jpeg.width(), jpeg.height(), difference);
    EXPECT_LT(difference, 2.0);
}

}  // namespace
