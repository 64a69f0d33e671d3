// Decks opened, checked and put into a lecture as boards.

#include "model/picturebudget.h"
#include "slides/slideimport.h"
#include "tests/model/fakehosts.h"
#include "tests/slides/testdecks.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

namespace mirvane::test {
namespace {

// Pages are typed from 1 and returned from 0, so "1,3,5-7" gives 0, 2, 4, 5, 6. Blanks around a
// number are allowed, and "4-4" is a range of one page.
TEST(PageList, Parses)
{
    struct Row {
        const char* text;
        std::vector<int> pages;  // from 0; empty: refused
    };
    const Row rows[] = {
        {"1", {0}},
        {"1,3,5-7", {0, 2, 4, 5, 6}},
        {" 2 , 4-4 ", {1, 3}},
        {"3-1", {}},
        {"0", {}},
        {"-2", {}},
        {"2-", {}},
        {"1,,2", {}},
        {"a", {}},
        {"", {}},
        {"1-999999999", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        QString error;
        EXPECT_EQ(parsePageList(QString::fromLatin1(row.text), &error), row.pages);
        // The error text must be set exactly when the list comes back empty; the caller can go by
        // either.
        EXPECT_EQ(error.isEmpty(), !row.pages.empty());
    }
}

// A PNG that says it is that large; its pixels are never there.
QByteArray pngClaiming(int width, int height)
{
    // Begins with a real 1 x 1 PNG and overwrites the size in its header, so that the rest of the
    // file is well formed and stays tiny.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage one(1, 1, QImage::Format_RGB32);
    one.fill(Qt::white);
    one.save(&buffer, "png");
    // Signature, IHDR's length and type, then its width and height and CRC.
    qToBigEndian<quint32>(width, bytes.data() + 16);
    qToBigEndian<quint32>(height, bytes.data() + 20);
    // The CRC covers the chunk's type and its 13 bytes of data, 17 bytes from offset 12, and is
    // stored behind them at 29. It has to be worked out after both sizes are written, or a reader
    // would find the header corrupt before it looked at the size.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17);
    qToBigEndian<quint32>(static_cast<quint32>(crc), bytes.data() + 29);
    return bytes;
}

// Returns void because ASSERT_TRUE needs it. A failed open is recorded as a failure but ends only
// this function, not the test that called it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened reads as empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Two boards, the second with a stroke to tell it by.
struct TwoBoards : DocFixture {
    // The tests below count on two boards: the first empty, the second holding one Event. That
    // Event shows which board is which after others are put in between.
    TwoBoards()
    {
        doc.insertBoard(0);
        Event e;
        e.kind = EVENTKIND_ENDMARK;
        doc.boards[1].append(e);
    }
};

// Each row is refused at one of two points: when the deck is opened, or, if it opens, by check
// against the lecture. Both report through the same SlideError, and the lecture must be as it was.
TEST(SlideImport, BadDecksAreRefusedWithTheLectureUnchanged)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.pdf"));
    writePdf(good, {WIDE, A4_UPRIGHT});
    const QString many = dir.filePath(QStringLiteral("many.pdf"));
    // The lecture already has 2 of its 100 boards, so 98 pages would fit and 99 is the smallest
    // deck that does not.
    writePdf(many, std::vector<QSizeF>(99, QSizeF(40, 30)));
    const QString text = dir.filePath(QStringLiteral("notes.pdf"));
    writeFile(text, "Just some notes.\n");
    const QString cut = dir.filePath(QStringLiteral("cut.pdf"));
    // The first 400 bytes keep the PDF's opening, so this must count as damaged and not, like the
    // notes above, as no PDF at all.
    writeFile(cut, readFile(good).left(400));
    const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
    writeFile(empty, "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                     "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
                     "trailer << /Root 1 0 R >>\n%%EOF\n");
    // At 4 bytes a pixel, 10000 x 10000 takes 400000000 bytes. Six make 2289 MB, over the limit of
    // 2048; five would make 1907 MB and fit.
    QStringList huge;
    for (int i = 0; i < 6; ++i) {
        huge.append(dir.filePath(QStringLiteral("huge%1.png").arg(i)));
        writeFile(huge.back(), pngClaiming(10000, 10000));
    }

    // Here pages counts from 0 while the message counts from 1: asking for page 2 is reported as
    // page 3. An empty list takes the whole deck.
    struct Row {
        const char* what;
        QStringList files;
        std::vector<int> pages;
        SlideErrorKind kind;
        const char* message;
    };
    const Row rows[] = {
        {"not a PDF", {text}, {}, SlideErrorKind::NotADeck, "Could not import notes.pdf: not a PDF."},
        {"truncated", {cut}, {}, SlideErrorKind::Damaged, "Could not import cut.pdf: damaged."},
        {"no pages", {empty}, {}, SlideErrorKind::NoPages, "Could not import empty.pdf: no pages."},
        {"a page it lacks", {good}, {0, 2}, SlideErrorKind::BadPages, "Could not import good.pdf: has no page 3 (it has 2)."},
        {"past 100 boards", {many}, {}, SlideErrorKind::TooManyBoards,
         "Could not import many.pdf: 99 pages do not fit: a lecture has at most 100 boards, and 98 more fit in this one."},
        {"over the picture budget", huge, {}, SlideErrorKind::OverBudget,
         "Could not import huge0.png: 6 pages need 2289 MB for their pictures, and this lecture has 2048 MB left of "
         "the 2048 MB its pictures may use."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new lecture for each row, so that no row sees what an earlier one did.
        TwoBoards l;
        SlideError error;
        std::unique_ptr<SlideDeck> deck = row.files.size() == 1 ? SlideDeck::open(row.files[0], {}, &error)
                                                                : SlideDeck::openPictures(row.files, &error);
        // No deck means that opening failed and has already filled the error; check must not be
        // reached then.
        if (deck) {
            SlideImport import(std::move(deck), row.pages);
            EXPECT_FALSE(import.check(l.doc, &error));
        }
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_EQ(error.message.toStdString(), row.message);
        EXPECT_EQ(l.doc.boardCount, 2);
        EXPECT_EQ(l.doc.boards[0].count(), 0);
        EXPECT_EQ(l.doc.boards[1].count(), 1);
    }
}

TEST(SlideImport, PagesBecomeBoardsAfterTheBoardGiven)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("deck.pdf"));
    writePdf(pdf, {WIDE, A4_UPRIGHT, A4_ACROSS});
    TwoBoards l;
    SlideError error;
    // The list both chooses and orders the pages: 2, 0, 1 puts the last page of the deck first.
    SlideImport import(SlideDeck::open(pdf, {}, &error), {2, 0, 1});
    ASSERT_TRUE(import.check(l.doc, &error)) << error.message.toStdString();
    EXPECT_EQ(import.total(), 3);
    // The import goes in stages: check, then step until finished, then insertInto, which is where
    // the lecture is handed over to be changed.
    while (!import.finished())
        ASSERT_TRUE(import.step(&error)) << error.message.toStdString();
    ASSERT_TRUE(import.insertInto(l.doc, 0, &error)) << error.message.toStdString();

    // The 2 boards there were and 3 pages make 5. Given board 0, the pages land on boards 1 to 3
    // and the old second board moves to 4.
    ASSERT_EQ(l.doc.boardCount, 5);
    EXPECT_TRUE(l.doc.boards[0].isEmpty());
    // The board that was second is last now.
    ASSERT_EQ(l.doc.boards[4].count(), 1);
    EXPECT_EQ(l.doc.boards[4][0].kind, EVENTKIND_ENDMARK);
    const QSizeF order[] = {A4_ACROSS, WIDE, A4_UPRIGHT};
    for (int b = 1; b <= 3; ++b) {
        SCOPED_TRACE(b);
        const Board& board = l.doc.boards[static_cast<std::size_t>(b)];
        ASSERT_EQ(board.count(), 2);
        const Event& e = board[0];
        EXPECT_EQ(e.kind, EVENTKIND_IMAGE);
        EXPECT_EQ(e.frame, 0);
        const std::shared_ptr<QImage> picture = e.image.get();
        ASSERT_TRUE(picture);
        EXPECT_EQ(std::max(picture->width(), picture->height()), SLIDE_LONG_SIDE);
        const QSizeF page = order[b - 1];
        EXPECT_NEAR(double(picture->width()) / picture->height(), page.width() / page.height(), 0.01);
        // Worked out from the stored picture's own size, so the Event's rectangle must fit the
        // pixels it holds, not just the page.
        const BoardRect r = slideRect(picture->size());
        EXPECT_EQ(QRect(e.x, e.y, e.width, e.height), QRect(r.x, r.y, r.width, r.height));
        // Stored as PNG, never as BMP.
        EXPECT_TRUE(e.image.fileBytes().startsWith("\x89PNG")) << e.image.fileBytes().left(4).toHex().toStdString();
        EXPECT_EQ(board[1].kind, EVENTKIND_ENDMARK);
    }
    // The windows are in order: each shows the board of its place.
    for (int b = 0; b < 5; ++b)
        EXPECT_NE(l.host.windowOf(b), nullptr);
}

// A text slide stays PNG; a photograph is kept as the JPEG that is a fraction
// of its PNG, and still looks as it did.
TEST(SlideImport, APhotographicPageIsKeptAsJpeg)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("photo.pdf"));
    writePhotoPdf(pdf);
    SlideError error;
    const std::unique_ptr<SlideDeck> deck = SlideDeck::open(pdf, {}, &error);
    ASSERT_TRUE(deck) << error.message.toStdString();
    SlideDeck::Page page;
    ASSERT_TRUE(deck->makePage(0, &page, &error)) << error.message.toStdString();
    // A JPEG file opens with these three bytes, so this tells which format makePage chose.
    EXPECT_TRUE(page.file.startsWith("\xff\xd8\xff")) << page.file.left(4).toHex().toStdString();
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    ASSERT_TRUE(page.image.save(&png, "PNG"));
    // The same pixels are saved as PNG for comparison; the JPEG must be less than a third of that.
    EXPECT_LT(page.file.size() * 3, png.data().size());
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(page.file, "JPEG"));
    ASSERT_EQ(stored.size(), page.image.size());
    const QImage a = stored.convertToFormat(QImage::Format_RGB32);
    const QImage b = page.image.convertToFormat(QImage::Format_RGB32);
    double difference = 0;
    for (int y = 0; y < a.height(); y += 7)
        for (int x = 0; x < a.width(); x += 7)
            difference += std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y)));
    // Every seventh pixel is sampled in both directions, green only, to keep this quick. The
    // divisor is the number of samples: a width of 2000 gives 285 + 1 = 286, for x = 0 to 1995.
    EXPECT_LT(difference / ((a.width() / 7 + 1) * (a.height() / 7 + 1)), 6.0);
}

TEST(SlideImport, BoardRectangleIsTheLargestOfThePagesShapeCentred)
{
    struct Row {
        QSize picture;
        BoardRect rect;
    };
    // The rows pin down the rounding. 1414 x 2000 at full height is 1060.5 wide, taken as 1061;
    // the 939 left over are halved to 469. A 4000 x 1000 picture is scaled down to 2000 x 500.
    const Row rows[] = {
        {{2000, 1500}, {0, 0, 2000, 1500}},
        {{2000, 1125}, {0, 187, 2000, 1125}},
        {{1414, 2000}, {469, 0, 1061, 1500}},
        {{4000, 1000}, {0, 500, 2000, 500}},
    };
    for (const Row& row : rows) {
        const BoardRect r = slideRect(row.picture);
        EXPECT_EQ(QRect(r.x, r.y, r.width, r.height), QRect(row.rect.x, row.rect.y, row.rect.width, row.rect.height))
            << row.picture.width() << "x" << row.picture.height();
    }
}

}  // namespace
}  // namespace mirvane::test
