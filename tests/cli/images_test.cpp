// mirvane-cli images: every board at its end as a PNG picture, the same
// pixels as `render` draws, and the handout PDF, read back by poppler's
// pdftoppm (a renderer that is not ours) and by its content streams.

#include "tests/cli/clirun.h"
#include "tests/model/lecturebytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <vector>

namespace {

using mirvane::test::CliRun;
using mirvane::test::cli;
using mirvane::test::LectureBytes;

constexpr int EVENTKIND_PEN = 1;
constexpr int EVENTKIND_LINE = 3;
constexpr int EVENTKIND_LINESTART = 10;
constexpr int EVENTKIND_ENDMARK = 12;
constexpr int EVENTKIND_IMAGE = 14;
constexpr int DOWN = 1;
constexpr int DRAG = 2;
constexpr int UP = 3;

const QSize BOARD_SIZE(2000, 1500);


QImage render(const QString& lecture, int board, const QString& out)
{
    const CliRun r = cli({"render", lecture, "--board", QString::number(board), "--size", "2000x1500", out});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QImage(out).convertToFormat(QImage::Format_RGB32);
}

QImage png(const QString& file)
{
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// The largest of the three channels' mean absolute differences, on 0..255.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    std::array<double, 3> sum{};
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sum[0] += std::abs(qRed(pa[x]) - qRed(pb[x]));
            sum[1] += std::abs(qGreen(pa[x]) - qGreen(pb[x]));
            sum[2] += std::abs(qBlue(pa[x]) - qBlue(pb[x]));
        }
    }
    const double n = double(a.width()) * a.height();
    return std::max({sum[0] / n, sum[1] / n, sum[2] / n});
}

bool allWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != 0xffffff)
                return false;
    return true;
}

// Pixels that are clearly drawn: over a mostly white board a blank page
// would still be close on average, so the ink is weighed as well.
int inkPixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    return n;
}

bool darkNear(const QImage& image, int x, int y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(image.pixel(x + dx, y + dy)) < 96)
                return true;
    return false;
}

struct PdfParts {
    QByteArray content;  // every stream but pictures, inflated where coded, joined
    int pictures = 0;
    int pages = 0;
};

QByteArray inflate(const QByteArray& data)
{
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return {};
    QByteArray out;
    std::vector<char> buffer(1 << 16);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer.data());
        z.avail_out = static_cast<uInt>(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - z.avail_out));
    }
    inflateEnd(&z);
    return out;
}

PdfParts pdfParts(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    PdfParts parts;
    static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?![s])"));
    parts.pages = static_cast<int>(QString::fromLatin1(pdf).count(pageObject));
    static const QRegularExpression streamHead(QStringLiteral("<<((?:(?!>>\\s*stream).)*)>>\\s*stream\\r?\\n"),
                                               QRegularExpression::DotMatchesEverythingOption);
    const QString text = QString::fromLatin1(pdf);
    for (auto it = streamHead.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString dict = m.captured(1);
        const qsizetype start = m.capturedEnd();
        const qsizetype end = pdf.indexOf("endstream", start);
        if (dict.contains(QLatin1String("/Subtype /Image"))) {
            ++parts.pictures;
            continue;
        }
        if (dict.contains(QLatin1String("/FlateDecode")))
            parts.content.append(inflate(pdf.mid(start, end - start)));
        else
            parts.content.append(pdf.mid(start, end - start));
    }
    return parts;
}


class ImagesCliTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QString writeLecture(const QString& name, const QByteArray& bytes) const
    {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }

    // Page `page` (from 1) of the PDF as poppler draws it at the board's size.
    QImage pdfPage(const QString& pdf, int page) const
    {
        const QString prefix = path(QStringLiteral("page"));
        QProcess p;
        p.start(pdftoppm_, {"-png", "-f", QString::number(page), "-l", QString::number(page), "-singlefile",
                            "-scale-to-x", "2000", "-scale-to-y", "1500", pdf, prefix});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        QImage image(prefix + QStringLiteral(".png"));
        QFile::remove(prefix + QStringLiteral(".png"));
        return image.convertToFormat(QImage::Format_RGB32);
    }

    bool havePdftoppm()
    {
        pdftoppm_ = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        return !pdftoppm_.isEmpty();
    }

    // Each page as poppler draws it against the picture of its board: the
    // same on average and the same amount of ink.
    void expectPagesMatch(const QString& pdf, const std::vector<QImage>& boards)
    {
        if (!havePdftoppm())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        EXPECT_EQ(pdfParts(pdf).pages, static_cast<int>(boards.size()));
        for (std::size_t b = 0; b < boards.size(); ++b) {
            const QImage page = pdfPage(pdf, static_cast<int>(b) + 1);
            ASSERT_EQ(page.size(), BOARD_SIZE);
            EXPECT_LT(meanDifference(page, boards[b]), 3.0) << "page " << b + 1;
            // Poppler smooths edges, which widens thin lines by a pixel or so.
            const int ink = inkPixels(boards[b]);
            const int pageInk = inkPixels(page);
            EXPECT_GE(pageInk, ink / 2) << "page " << b + 1 << ": " << pageInk << " against " << ink;
            EXPECT_LE(pageInk, ink * 2 + 16) << "page " << b + 1 << ": " << pageInk << " against " << ink;
        }
    }

    QTemporaryDir dir_;
    QString pdftoppm_;
};

// Two boards: a stroke, a line and a circle, then a picture; 30 and 10 frames of sound.
TEST_F(ImagesCliTest, EachPictureIsTheRenderOfItsBoardAtItsEndAndEachPageMatchesItsPicture)
{
    const QString out = path(QStringLiteral("out"));
    const QString pdf = path(QStringLiteral("handout.pdf"));
    const CliRun r = cli({"images", MIRVANE_SAMPLE, out, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"sample - Board 1.png", "sample - Board 2.png"}));
    EXPECT_EQ(r.out, QDir::toNativeSeparators(out + "/sample - Board 1.png\n" + out + "/sample - Board 2.png\n" +
                                              pdf + "\n")
                         .toLocal8Bit());

    std::vector<QImage> boards;
    for (int b = 0; b < 2; ++b) {
        const QImage written = png(out + QStringLiteral("/sample - Board %1.png").arg(b + 1));
        ASSERT_EQ(written.size(), BOARD_SIZE);
        EXPECT_EQ(written, render(MIRVANE_SAMPLE, b, path(QStringLiteral("render.png")))) << "board " << b;
        boards.push_back(written);
    }
    // The red line across board y 1200, one pixel per board unit.
    EXPECT_EQ(boards[0].pixel(1000, 1200) & 0xffffff, 0xff0000u);
    expectPagesMatch(pdf, boards);
}

// The page is drawn, not pasted: its lines and curves are path operators,
// and the only picture in the file is the one on the second board.
TEST_F(ImagesCliTest, TheHandoutHoldsPathsAndOnlyTheLecturesOwnPicture)
{
    const QString pdf = path(QStringLiteral("handout.pdf"));
    ASSERT_EQ(cli({"images", MIRVANE_SAMPLE, path(QStringLiteral("out")), "--pdf", pdf}).exitCode, 0);
    const PdfParts parts = pdfParts(pdf);
    EXPECT_EQ(parts.pages, 2);
    EXPECT_EQ(parts.pictures, 1);
    const QString content = QString::fromLatin1(parts.content);
    // Segments of the stroke and the line: a move, a line to, a stroke.
    EXPECT_GE(content.count(QRegularExpression(QStringLiteral("\\bm\\s+[-0-9. ]+\\bl\\s+S\\b"))), 17);
    // The circle as Bezier curves.
    EXPECT_GE(content.count(QRegularExpression(QStringLiteral("\\bc\\s"))), 4);
    // Drawing the picture: a Do of an image object.
    EXPECT_EQ(content.count(QRegularExpression(QStringLiteral("/Im\\d+\\s+Do"))), 1);
    // Vectors and one small picture: far below a page-sized raster.
    EXPECT_LT(QFileInfo(pdf).size(), 100 * 1024);
}

TEST_F(ImagesCliTest, ABrokenPictureIsItsCrossedFrameAndAnEmptyBoardAWhitePage)
{
    LectureBytes b;
    b.header(3);
    // Board 1: a picture that does not decode, in the rectangle (100, 100) to (500, 400).
    b.i32(2).event(0, 100, 100, 1, EVENTKIND_IMAGE, DOWN).i32(400).i32(300);
    const QByteArray junk("this is no picture at all");
    b.i32(static_cast<std::int32_t>(junk.size())).bytes(junk);
    b.event(0, 0, 0, 1, EVENTKIND_ENDMARK, 0);
    // Board 2: nothing.
    b.i32(0);
    // Board 3: a red line, so that a page after an empty one still draws.
    b.i32(3)
        .event(0, 200, 1200, 2, EVENTKIND_LINESTART, DOWN)
        .event(0, 1800, 1200, 2, EVENTKIND_LINE, DOWN)
        .event(0, 0, 0, 2, EVENTKIND_ENDMARK, 0);
    b.i32(0);
    const QString lecture = writeLecture(QStringLiteral("talk.lec"), b.data);
    const QString out = path(QStringLiteral("out"));
    const QString pdf = path(QStringLiteral("talk.pdf"));
    const CliRun r = cli({"images", lecture, out, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    std::vector<QImage> boards;
    for (int i = 0; i < 3; ++i) {
        boards.push_back(png(out + QStringLiteral("/talk - Board %1.png").arg(i + 1)));
        ASSERT_EQ(boards.back().size(), BOARD_SIZE) << "board " << i;
        EXPECT_EQ(boards.back(), render(lecture, i, path(QStringLiteral("render.png")))) << "board " << i;
    }
    const QImage& broken = boards[0];
    EXPECT_TRUE(darkNear(broken, 300, 100));  // the frame's top edge
    EXPECT_TRUE(darkNear(broken, 100, 250));  // its left edge
    EXPECT_TRUE(darkNear(broken, 299, 249));  // where the diagonals cross
    EXPECT_FALSE(darkNear(broken, 200, 120));  // between frame and cross
    EXPECT_FALSE(darkNear(broken, 700, 700));  // outside
    EXPECT_TRUE(allWhite(boards[1]));
    EXPECT_EQ(boards[2].pixel(1000, 1200) & 0xffffff, 0xff0000u);

    expectPagesMatch(pdf, boards);
}

TEST_F(ImagesCliTest, AHundredBoardsGiveAHundredPicturesAndPages)
{
    LectureBytes b;
    b.header(100);
    for (int i = 0; i < 100; ++i) {
        // A short stroke whose place tells the board.
        const int x = 100 + 15 * i;
        b.i32(4)
            .event(0, x, 100, 1 + i % 9, EVENTKIND_PEN, DOWN)
            .event(0, x, 100, 1 + i % 9, EVENTKIND_PEN, DRAG)
            .event(0, x, 1400, 1 + i % 9, EVENTKIND_PEN, DRAG)
            .event(0, x, 1400, 1 + i % 9, EVENTKIND_PEN, UP);
    }
    b.i32(0);
    const QString lecture = writeLecture(QStringLiteral("long.lec"), b.data);
    const QString out = path(QStringLiteral("out"));
    const QString pdf = path(QStringLiteral("long.pdf"));
    const CliRun r = cli({"images", lecture, out, "--pdf", pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 100);
    const QImage last = png(out + QStringLiteral("/long - Board 100.png"));
    ASSERT_EQ(last.size(), BOARD_SIZE);
    EXPECT_TRUE(darkNear(last, 100 + 15 * 99, 700));
    EXPECT_FALSE(darkNear(last, 100 + 15 * 98, 700));
    EXPECT_EQ(pdfParts(pdf).pages, 100);
    if (!havePdftoppm())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    EXPECT_LT(meanDifference(pdfPage(pdf, 100), last), 3.0);
}

TEST_F(ImagesCliTest, WithoutPdfOnlyThePicturesAreWrittenAndANewFolderIsMade)
{
    const QString out = path(QStringLiteral("new/deeper"));
    const CliRun r = cli({"images", MIRVANE_SAMPLE, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"sample - Board 1.png", "sample - Board 2.png"}));
}

TEST_F(ImagesCliTest, BadArgumentsAndUnwritableOutputsEndInAMessage)
{
    QFile file(path(QStringLiteral("plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // A copy of the sample, which the handout must not replace.
    const QString lecture = path(QStringLiteral("copy.lec"));
    ASSERT_TRUE(QFile::copy(MIRVANE_SAMPLE, lecture));
    // Where a board's picture goes, a folder stands.
    const QString blocked = path(QStringLiteral("blocked"));
    ASSERT_TRUE(QDir().mkpath(blocked + QStringLiteral("/sample - Board 2.png")));
    struct Case {
        QStringList args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {{"images"}, 1, "needs a lecture file and an output folder"},
        {{"images", MIRVANE_SAMPLE}, 1, "needs a lecture file and an output folder"},
        {{"images", MIRVANE_SAMPLE, path("a"), path("b")}, 1, "takes a lecture file and an output folder"},
        {{"images", MIRVANE_SAMPLE, path("a"), "--pdf"}, 1, "--pdf needs a value"},
        {{"images", MIRVANE_SAMPLE, path("a"), "--size", "10x10"}, 1, "unknown option"},
        {{"images", lecture, path("a"), "--pdf", lecture}, 1, "will not write the handout over the lecture"},
        {{"images", path("none.lec"), path("a")}, 2, "Could not open"},
        {{"images", MIRVANE_SAMPLE, file.fileName()}, 2, "is not a folder"},
        {{"images", MIRVANE_SAMPLE, file.fileName() + "/under"}, 2, "Could not make the folder"},
        {{"images", MIRVANE_SAMPLE, blocked}, 2, "Could not write"},
        {{"images", MIRVANE_SAMPLE, path("c"), "--pdf", file.fileName() + "/x.pdf"}, 2, "Could not write"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli(c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    QFile after(lecture);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    QFile sample(MIRVANE_SAMPLE);
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), sample.readAll());
    // The failed picture leaves nothing half written beside it.
    EXPECT_EQ(QDir(blocked).entryList(QDir::Files), QStringList{"sample - Board 1.png"});
}

}  // namespace
