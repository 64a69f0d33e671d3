// mirvane-cli slides: the lecture it writes shows each page as Poppler's own
// pdftoppm draws it, and it refuses locked decks with exit 2.

#include "model/event.h"
#include "slides/slideimport.h"
#include "tests/cli/clirun.h"
#include "tests/slides/testdecks.h"

#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane::test {
namespace {

// True only for a program that started, ended by itself within 60 seconds and returned 0. A failed
// start, a crash and a timeout all come out as false, so the caller can't tell them apart.
bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The mean difference per channel, of 255.
double meanDifference(const QImage& a, const QImage& b)
{
    // Both images are brought to four bytes a pixel, or the rows could not be read as QRgb below.
    // The loops follow the first image's size, so the second must be as large; the caller asserts
    // that first.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int c = 0; c < x.width(); ++c)
            sum += std::abs(qRed(p[c]) - qRed(q[c])) + std::abs(qGreen(p[c]) - qGreen(q[c]))
                   + std::abs(qBlue(p[c]) - qBlue(q[c]));
    }
    // Three channels a pixel are averaged: a black pixel against a white one adds 765, and 765 / 3
    // gives the full 255.
    return sum / (3.0 * x.width() * x.height());
}

// Takes one deck through three commands: slides writes the lecture, info --events tells where each
// picture lies, and render draws each board to a PNG. That PNG is then compared with a board put
// together here from pdftoppm's drawing of the same page.
TEST(SlidesCommand, BoardsShowThePagesAsPdftoppmDrawsThem)
{
    // pdftoppm is the yardstick, so without it there is nothing to compare with and the test is
    // skipped, not failed.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("deck.pdf"));
    const QString lec = dir.filePath(QStringLiteral("deck.lec"));
    const std::vector<QSizeF> pages{WIDE, A4_UPRIGHT, A4_ACROSS};
    writePdf(pdf, pages);
    const CliRun made = cli({QStringLiteral("slides"), pdf, lec});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    // 3 << 20 is 3145728 bytes, for all three pages together.
    EXPECT_LT(QFileInfo(lec).size(), qint64{3} << 20);

    const CliRun info = cli({QStringLiteral("info"), QStringLiteral("--events"), lec});
    ASSERT_EQ(info.exitCode, 0);
    const QJsonObject lecture = QJsonDocument::fromJson(info.out).object();
    const QJsonArray boards = lecture[QStringLiteral("boards")].toArray();
    ASSERT_EQ(boards.size(), 3);
    for (int b = 0; b < 3; ++b) {
        SCOPED_TRACE(b);
        const QJsonObject board = boards[b].toObject();
        EXPECT_EQ(board[QStringLiteral("pictures")].toInt(), 1);
        const QJsonObject picture = board[QStringLiteral("eventList")].toArray()[0].toObject();
        EXPECT_EQ(picture[QStringLiteral("frame")].toInt(), 0);
        // Only the page's shape counts here, not its size in points: 720 x 405 gives a rectangle
        // of 2000 x 1125. It sets the size pdftoppm draws at and the place its page takes on the
        // expected board.
        const BoardRect r = slideRect(pages[b].toSize());
        const int w = picture[QStringLiteral("width")].toInt();
        const int h = picture[QStringLiteral("height")].toInt();
        // As large as the page's shape allows, centred.
        EXPECT_TRUE(w == BOARD_WIDTH || h == BOARD_HEIGHT);
        // Sides are whole pixels, so the ratio can be met only nearly.
        EXPECT_NEAR(double(w) / h, pages[b].width() / pages[b].height(), 0.01);
        EXPECT_EQ(picture[QStringLiteral("x")].toInt(), (BOARD_WIDTH - w) / 2);
        // Integer division puts the odd pixel below: a height of 1125 leaves 375 of 1500, and y is
        // 187.
        EXPECT_EQ(picture[QStringLiteral("y")].toInt(), (BOARD_HEIGHT - h) / 2);

        const QString shown = dir.filePath(QStringLiteral("board%1.png").arg(b));
        ASSERT_EQ(cli({QStringLiteral("render"), lec, QStringLiteral("--board"), QString::number(b),
                       QStringLiteral("--size"), QStringLiteral("2000x1500"), shown})
                      .exitCode,
                  0);
        const QString prefix = dir.filePath(QStringLiteral("page%1").arg(b));
        // Boards count from 0 and pdftoppm's pages from 1, hence b + 1, given as both first and
        // last page. With -singlefile the output is named prefix.png without a page number, the
        // name loaded below.
        ASSERT_TRUE(run(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-f"),
                         QString::number(b + 1), QStringLiteral("-l"), QString::number(b + 1),
                         QStringLiteral("-scale-to-x"), QString::number(r.width), QStringLiteral("-scale-to-y"),
                         QString::number(r.height), pdf, prefix}));
        QImage expected(BOARD_WIDTH, BOARD_HEIGHT, QImage::Format_RGB32);
        expected.fill(Qt::white);
        QPainter painter(&expected);
        painter.drawImage(r.x, r.y, QImage(prefix + QStringLiteral(".png")));
        // Painting has to be finished before the image's pixels are read.
        painter.end();
        const QImage actual(shown);
        ASSERT_EQ(actual.size(), expected.size());
        // Not equality: the mean may be off by less than 3 of 255, since the two ways of drawing
        // need not agree on each edge pixel.
        EXPECT_LT(meanDifference(actual, expected), 3.0);
    }
    // Text slides cost far less than their pixels.
    EXPECT_LT(QFileInfo(lec).size(), qint64{3} << 20);
}

// Ghostscript makes a locked copy of a plain deck. The command must refuse it without a password
// and with a wrong one, and then open it with the right one.
TEST(SlidesCommand, LockedDeckNeedsItsPassword)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed to lock a PDF";
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.pdf"));
    const QString locked = dir.filePath(QStringLiteral("locked.pdf"));
    writePdf(plain, {WIDE, WIDE});
    ASSERT_TRUE(run(gs, {QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                         QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOwnerPassword=owner"),
                         QStringLiteral("-sUserPassword=secret"), QStringLiteral("-o"), locked, plain}));
    const QString wrong = dir.filePath(QStringLiteral("wrong.txt"));
    const QString right = dir.filePath(QStringLiteral("right.txt"));
    // Each password ends in a newline, as an editor would leave it, though the deck is locked with
    // the bare word: the command has to accept "secret\n" for "secret". The file closes at the end
    // of each turn, so the text is on disk before the command reads it.
    for (const auto& [path, text] : {std::pair{wrong, "guess\n"}, std::pair{right, "secret\n"}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString lec = dir.filePath(QStringLiteral("out.lec"));
    // No password and a wrong password must look the same from outside: exit code 2, a message
    // naming the deck, and no lecture file left behind.
    for (const QStringList& extra : {QStringList{}, QStringList{QStringLiteral("--password-file"), wrong}}) {
        const CliRun r = cli(QStringList{QStringLiteral("slides"), locked, lec} + extra);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains("locked.pdf: password-protected")) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lec));
    }
    // The deck has two pages and --pages 2 picks the second, so the lecture must hold one board.
    // This also shows that the option works together with a password.
    const CliRun opened =
        cli({QStringLiteral("slides"), locked, lec, QStringLiteral("--password-file"), right, QStringLiteral("--pages"),
             QStringLiteral("2")});
    ASSERT_EQ(opened.exitCode, 0) << opened.err.toStdString();
    const QJsonObject lecture = QJsonDocument::fromJson(cli({QStringLiteral("info"), lec}).out).object();
    EXPECT_EQ(lecture[QStringLiteral("boardCount")].toInt(), 1);
}

TEST(SlidesCommand, UsageErrorsExitOne)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("deck.pdf"));
    writePdf(pdf, {WIDE});
    const QString lec = dir.filePath(QStringLiteral("out.lec"));
    // In turn: no files, no output file, --pages without its value, a page 0 although pages count
    // from 1, and an unknown option. Each must exit with 1, apart from the 2 of a locked deck.
    for (const QStringList& args : {QStringList{QStringLiteral("slides")}, QStringList{QStringLiteral("slides"), pdf},
                                    QStringList{QStringLiteral("slides"), pdf, lec, QStringLiteral("--pages")},
                                    QStringList{QStringLiteral("slides"), pdf, lec, QStringLiteral("--pages"),
                                                QStringLiteral("0")},
                                    QStringList{QStringLiteral("slides"), pdf, lec, QStringLiteral("--bogus")}}) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(cli(args).exitCode, 1);
    }
}

}  // namespace
}  // namespace mirvane::test
