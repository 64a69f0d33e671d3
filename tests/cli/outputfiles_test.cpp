// Every file mirvane-cli writes is complete or reported: on a disk that fills
// up before or during the write, each command fails with the file's name and
// the system's reason, and a file already at that name stays as it was.
// Replacing a file keeps its permission bits.

#include "tests/cli/clirun.h"
#include "tests/model/lecturebytes.h"
#include "tests/model/tmpfsmount.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using mirvane::test::CliRun;
using mirvane::test::cli;
using mirvane::test::LectureBytes;
using mirvane::test::TmpfsMount;

constexpr int EVENTKIND_PEN = 1;
constexpr int EVENTKIND_ENDMARK = 12;
constexpr int EVENTKIND_IMAGE = 14;
constexpr int DOWN = 1;
constexpr int DRAG = 2;
constexpr int UP = 3;
constexpr int CHUNKS_PER_BOARD = 10;

// Noise does not compress: every output of this lecture is far larger than
// the few pages left free, so a write is cut off in its middle.
QByteArray noisePictureBmp()
{
    QImage picture(320, 240, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, seed >> 8);
        }
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "bmp").write(picture);
    return bmp;
}

// Two boards, each a stroke and the noise picture over most of it, and a second of sound each.
QByteArray noisyLecture()
{
    const QByteArray bmp = noisePictureBmp();
    LectureBytes l;
    l.header(2);
    for (int b = 0; b < 2; ++b) {
        l.i32(6)
            .event(1, 200, 200, 4, EVENTKIND_PEN, DOWN)
            .event(1, 900, 500, 4, EVENTKIND_PEN, DRAG)
            .event(2, 900, 500, 4, EVENTKIND_PEN, UP)
            .event(2, 0, 0, 1, EVENTKIND_ENDMARK, 0)
            .event(3, 100, 100, 1, EVENTKIND_IMAGE, DOWN)
            .i32(1800)
            .i32(1300)
            .i32(static_cast<std::int32_t>(bmp.size()))
            .bytes(bmp)
            .event(3, 0, 0, 1, EVENTKIND_ENDMARK, 0);
    }
    l.i32(-2 * CHUNKS_PER_BOARD);
    for (int c = 0; c < 2 * CHUNKS_PER_BOARD; ++c)
        l.chunk16(static_cast<std::int16_t>(c * 700 - 7000));
    for (int c = 0; c < 2 * CHUNKS_PER_BOARD; ++c)
        l.i16(static_cast<std::int16_t>(c / CHUNKS_PER_BOARD));
    return l.data;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList hiddenParts(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

// One command and the files it writes; "%t" in an argument is the folder under
// test, "%o" another folder on an ordinary disk, "%l" the lecture.
struct OutputCommand {
    const char* name;
    QStringList args;
    QStringList targets;     // relative to %t
    const char* verb = "write";  // the lecture is saved, the rest written
};

const std::vector<OutputCommand>& outputCommands()
{
    static const std::vector<OutputCommand> commands = {
        {"render", {"render", "%l", "--board", "1", "%t/board.png"}, {"board.png"}},
        {"images", {"images", "%l", "%t/images"}, {"images/noisy - Board 1.png", "images/noisy - Board 2.png"}},
        // The pictures on a disk with room, so that the handout is what fails.
        {"images --pdf", {"images", "%l", "%o", "--pdf", "%t/handout.pdf"}, {"handout.pdf"}},
        {"export swf", {"export", "%l", "%t/movie.swf"}, {"movie.swf"}},
        {"export mp4", {"export", "--size", "320x240", "%l", "%t/movie.mp4"}, {"movie.mp4"}},
        {"export webm", {"export", "--size", "320x240", "%l", "%t/movie.webm"}, {"movie.webm"}},
        {"export html", {"export", "%l", "%t/page.html"}, {"page.html"}},
        {"convert", {"convert", "%l", "%t/copy.lec"}, {"copy.lec"}, "save"},
    };
    return commands;
}

QStringList expand(const QStringList& args, const QString& tested, const QString& other, const QString& lecture)
{
    QStringList out;
    for (QString a : args) {
        a.replace(QLatin1String("%t"), tested).replace(QLatin1String("%o"), other).replace(QLatin1String("%l"), lecture);
        out << a;
    }
    return out;
}

class OutputFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        lecture = home.filePath(QStringLiteral("noisy.lec"));
        writeAll(lecture, noisyLecture());
        other = home.filePath(QStringLiteral("other"));
        tested = home.filePath(QStringLiteral("tested"));
        ASSERT_TRUE(QDir().mkpath(other));
        ASSERT_TRUE(QDir().mkpath(tested));
    }

    QTemporaryDir home;
    QString lecture;
    QString tested;
    QString other;
};

TEST_F(OutputFilesTest, OnAFullDiskEveryOutputFailsWithItsNameAndTheOlderFileStays)
{
    // A small disk of its own, so that filling it harms nothing else.
    TmpfsMount disk(16 << 20);
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    tested = disk.path();
    ASSERT_TRUE(QDir().mkpath(tested + QStringLiteral("/images")));
    // No room at all, and room for a few pages only: the write fails at its
    // first byte or in its middle.
    for (const long freeBytes : {0L, 12L * 1024}) {
        for (const OutputCommand& c : outputCommands()) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(freeBytes) + " bytes free");
            for (const QString& t : c.targets)
                writeAll(tested + QLatin1Char('/') + t, "older " + t.toUtf8());
            ASSERT_TRUE(disk.fill(freeBytes));
            const CliRun r = cli(expand(c.args, tested, other, lecture));
            ASSERT_TRUE(disk.unfill());
            EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
            const QString first = QFileInfo(c.targets.front()).fileName();
            const QByteArray message = QStringLiteral("Could not %1 %2: No space left on device.")
                                           .arg(QLatin1String(c.verb), first)
                                           .toLocal8Bit();
            EXPECT_TRUE(r.err.contains(message)) << r.err.toStdString();
            for (const QString& t : c.targets) {
                EXPECT_EQ(readAll(tested + QLatin1Char('/') + t), "older " + t.toUtf8()) << t.toStdString();
                EXPECT_EQ(hiddenParts(QFileInfo(tested + QLatin1Char('/') + t).absolutePath()), QStringList());
            }
        }
    }
}

// What the user set on a file, private or shared, survives a new export over
// it. As root every file may be written, so only the copied bits keep a
// read-only file read-only.
TEST_F(OutputFilesTest, ReplacingAFileKeepsItsPermissionBits)
{
    std::vector<mode_t> modes{0600, 0640, 0755};
    if (::geteuid() == 0)
        modes.push_back(0444);
    for (const mode_t mode : modes) {
        for (const OutputCommand& c : outputCommands()) {
            SCOPED_TRACE(std::string(c.name) + " over mode " + std::to_string(mode));
            for (const QString& t : c.targets) {
                const QString path = tested + QLatin1Char('/') + t;
                QDir().mkpath(QFileInfo(path).absolutePath());
                QFile::remove(path);
                writeAll(path, "older");
                ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            }
            const CliRun r = cli(expand(c.args, tested, other, lecture));
            ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
            for (const QString& t : c.targets) {
                const QString path = tested + QLatin1Char('/') + t;
                struct stat st {};
                ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
                EXPECT_EQ(st.st_mode & 07777, mode) << t.toStdString();
                EXPECT_NE(readAll(path), "older") << t.toStdString();
            }
        }
    }
}

// A killed writer leaves its part unlocked; a running one holds its lock. The
// next write to that name clears the first kind and leaves the second, and
// any file that merely looks alike.
TEST_F(OutputFilesTest, EachOutputSweepsThePartsOfKilledWritersAndKeepsLiveOnes)
{
    for (const OutputCommand& c : outputCommands()) {
        SCOPED_TRACE(c.name);
        const QString target = tested + QLatin1Char('/') + c.targets.front();
        const QFileInfo info(target);
        const QDir folder = info.absoluteDir();
        ASSERT_TRUE(QDir().mkpath(folder.path()));
        const QString name = info.fileName();
        const QString abandoned = folder.filePath(QStringLiteral(".%1.0123abcd.part").arg(name));
        const QString live = folder.filePath(QStringLiteral(".%1.89abcdef.part").arg(name));
        const QStringList lookAlikes = {folder.filePath(QStringLiteral(".%1.0123abc.part").arg(name)),
                                        folder.filePath(QStringLiteral(".%1.0123ABCD.part").arg(name)),
                                        folder.filePath(QStringLiteral(".x%1.0123abcd.part").arg(name)),
                                        folder.filePath(QStringLiteral("%1.0123abcd.part").arg(name))};
        for (const QString& p : QStringList{abandoned, live} + lookAlikes)
            writeAll(p, "part");
        const int held = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);

        const CliRun r = cli(expand(c.args, tested, other, lecture));
        ::close(held);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(abandoned));
        EXPECT_TRUE(QFileInfo::exists(live));
        for (const QString& p : lookAlikes)
            EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
        for (const QString& p : QStringList{live} + lookAlikes)
            QFile::remove(p);
    }
}

}  // namespace
