#include "fakehosts.h"
#include "lecturebytes.h"
#include "picturebytes.h"

#include "model/lecturefile.h"
#include "model/picturebudget.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace mirvane {
namespace {

using test::DocFixture;
using test::LectureBytes;

// One board: each picture at its own corner, then an end-of-action marker.
QByteArray lectureWith(const std::vector<QByteArray>& pictures)
{
    LectureBytes b;
    b.header(1).i32(static_cast<std::int32_t>(pictures.size()) + 1);
    int i = 0;
    for (const QByteArray& p : pictures) {
        b.event(0, 10 * i, 20 * i, 1, EVENTKIND_IMAGE, EVENTPHASE_DOWN).i32(400).i32(300);
        b.i32(static_cast<std::int32_t>(p.size())).bytes(p);
        ++i;
    }
    return b.event(0, 0, 0, 1, EVENTKIND_ENDMARK, EVENTPHASE_NONE).i32(0).data;
}

class PictureFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(bytes), bytes.size());
        return f.fileName();
    }
    QByteArray read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    QTemporaryDir dir;
};

struct KeptPicture {
    const char* name;
    QByteArray bmp;
    QSize decoded;  // empty: the picture stays undecoded
    QRgb corner;
};

QByteArray withSizeField(QByteArray bmp, std::uint32_t size)
{
    std::memcpy(bmp.data() + 2, &size, 4);
    return bmp;
}

// Whatever we could or would not decode, a save writes the file's own bytes:
// nothing of a lecture is lost by opening and saving it, and a picture that
// is small in its file stays small.
TEST_F(PictureFileTest, EveryPictureIsWrittenBackAsTheBytesItWasReadFrom)
{
    const KeptPicture rows[] = {
        {"a phone photo, 8000x6000", test::solidBmp(8000, 6000, 200, 30, 60), QSize(8000, 6000), qRgb(200, 30, 60)},
        {"does not decode", QByteArray("junk"), QSize(), 0},
        {"beyond 100 megapixels", test::emptyRleBmp(12000, 9000), QSize(), 0},
        {"run-length coded", test::emptyRleBmp(300, 200), QSize(300, 200), qRgb(255, 255, 255)},
        {"size field not its length", withSizeField(test::solidBmp(5, 3, 1, 2, 3), 7), QSize(5, 3), qRgb(1, 2, 3)},
        {"no bytes at all", QByteArray(), QSize(), 0},
    };
    for (const KeptPicture& r : rows) {
        SCOPED_TRACE(r.name);
        const QByteArray file = lectureWith({r.bmp});
        DocFixture f;
        QString error;
        ASSERT_TRUE(f.doc.onOpenDocument(write("in.lec", file), &error)) << error.toStdString();
        const Event& e = f.doc.boards[0][0];
        ASSERT_TRUE(e.image);
        EXPECT_TRUE(e.image.owns());
        const std::shared_ptr<QImage> picture = e.image.get();
        EXPECT_EQ(picture->isNull(), r.decoded.isEmpty());
        if (!r.decoded.isEmpty()) {
            EXPECT_EQ(picture->size(), r.decoded);
            EXPECT_EQ(picture->pixel(r.decoded.width() - 1, r.decoded.height() - 1), r.corner);
        }
        ASSERT_TRUE(f.doc.onSaveDocument(dir.filePath("out.lec"), &error)) << error.toStdString();
        EXPECT_TRUE(read(dir.filePath("out.lec")) == file);
    }
}

// 150 pictures of 5700x5700 that each take a kilobyte in the file: 19 GB once
// decoded. Refused from their headers, before any of them takes memory.
TEST_F(PictureFileTest, ALectureWhosePicturesNeedMoreThanTheBudgetIsRefusedWithAMessage)
{
    const std::vector<QByteArray> bombs(150, test::emptyRleBmp(5700, 5700));
    DocFixture f;
    f.doc.boards[0].append(makeEvent(0, EVENTKIND_ENDMARK, EVENTPHASE_NONE, 0, 0, 1));
    QString error;
    EXPECT_FALSE(f.doc.onOpenDocument(write("bombs.lec", lectureWith(bombs)), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Could not open bombs.lec: too big to open"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("more than the 2048 MB a lecture may use"))) << error.toStdString();
    EXPECT_EQ(f.doc.boards[0].count(), 1);

    // Within the budget the same picture opens.
    EXPECT_TRUE(f.doc.onOpenDocument(write("one.lec", lectureWith({bombs[0]})), &error)) << error.toStdString();
    EXPECT_EQ(f.doc.boards[0][0].image.get()->size(), QSize(5700, 5700));
}

// The window copies a picture's pixels as they are, and the file keeps them
// without transparency: an imported picture is flattened onto white once,
// so the window and the lecture read back show the same.
TEST_F(PictureFileTest, ImportedTransparencyIsFlattenedOntoWhiteAndSurvivesTheFile)
{
    QImage source(3, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));
    source.setPixel(1, 0, qRgba(255, 0, 0, 128));
    source.setPixel(2, 0, qRgba(0, 0, 255, 255));
    const QString png = dir.filePath("clear.png");
    ASSERT_TRUE(source.save(png, "PNG"));

    const QImage imported = decodeImportedPicture(png);
    ASSERT_EQ(imported.size(), QSize(3, 1));
    EXPECT_FALSE(imported.hasAlphaChannel());
    EXPECT_EQ(imported.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_NEAR(qGreen(imported.pixel(1, 0)), 127, 1);
    EXPECT_EQ(qRed(imported.pixel(1, 0)), 255);
    EXPECT_EQ(imported.pixel(2, 0), qRgb(0, 0, 255));

    DocFixture f;
    Event e = makeEvent(0, EVENTKIND_IMAGE, EVENTPHASE_DOWN, 0, 0, 1);
    e.width = 30;
    e.height = 10;
    e.setImage(std::make_shared<QImage>(imported));
    f.doc.boards[0].append(e);
    QString error;
    ASSERT_TRUE(f.doc.onSaveDocument(dir.filePath("clear.lec"), &error)) << error.toStdString();
    DocFixture g;
    ASSERT_TRUE(g.doc.onOpenDocument(dir.filePath("clear.lec"), &error)) << error.toStdString();
    const QImage loaded = *g.doc.boards[0][0].image.get();
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(loaded.pixel(x, 0), imported.pixel(x, 0)) << x;
}

TEST_F(PictureFileTest, ImportTakesAPhoneSizedPhotoAndRefusesOneBeyondTheLimit)
{
    EXPECT_EQ(decodeImportedPicture(write("photo.bmp", test::solidBmp(8000, 6000, 9, 8, 7))).size(),
              QSize(8000, 6000));
    EXPECT_TRUE(decodeImportedPicture(write("huge.bmp", test::emptyRleBmp(12000, 9000))).isNull());
}

// Address-space limits and AddressSanitizer's shadow memory do not mix.
bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::int64_t addressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    std::int64_t pages = 0;
    statm >> pages;
    return pages * ::sysconf(_SC_PAGESIZE);
}

// A save that runs out of memory says so and leaves the old file. Run in a
// child process with its address space capped just above what it holds.
TEST_F(PictureFileTest, ASaveThatRunsOutOfMemorySaysSoAndKeepsTheOldFile)
{
    if (underAddressSanitizer())
        GTEST_SKIP() << "an address-space limit cannot hold AddressSanitizer's shadow memory";
    const QString target = write("old.lec", "previous lecture");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int code = 0;
        {
            DocFixture f;
            Event e = makeEvent(0, EVENTKIND_IMAGE, EVENTPHASE_DOWN, 0, 0, 1);
            e.width = 400;
            e.height = 300;
            // Made in the program, so the save must encode it: 144 MB of BMP.
            auto photo = std::make_shared<QImage>(8000, 6000, QImage::Format_RGB32);
            photo->fill(qRgb(1, 2, 3));
            e.setImage(photo);
            f.doc.boards[0].append(e);
            rlimit cap{};
            cap.rlim_cur = cap.rlim_max = static_cast<rlim_t>(addressSpaceInUse() + (64 << 20));
            ::setrlimit(RLIMIT_AS, &cap);
            QString error;
            if (f.doc.onSaveDocument(target, &error))
                code = 1;
            else if (!error.startsWith(QStringLiteral("Could not save %1: not enough memory").arg(QFileInfo(target).fileName())))
                code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save succeeded, 2: another message";
    EXPECT_EQ(read(target), QByteArray("previous lecture"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.lec"});
}

}  // namespace
}  // namespace mirvane
