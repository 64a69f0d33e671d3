/*
 * Turns a PDF or picture files into boards in three stages. SlideDeck::open tells the kind by the
 * file's first bytes and records every page's pixel size before any page is rendered.
 * SlideImport::check uses those sizes to refuse an import that would not fit, and step makes one
 * page per call into made_. Once all are made, insertInto writes each page to its board as an
 * image event and an end mark. Deck and import failures go through fail, which fills the caller's
 * SlideError.
 */
#include "slides/slideimport.h"

#include "audio/audiomanager.h"
#include "model/documenthost.h"
#include "model/journal/lecturejournal.h"
#include "model/nativepath.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"
#include "slides/pdfdocument.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cmath>

namespace mirvane {

namespace {

// Gives false so that a bool caller can return it directly; callers that return a pointer ignore
// it and return nullptr themselves. error is written without a test, so it must not be null. With
// an empty name the message is the bare reason.
bool fail(SlideError* error, SlideErrorKind kind, const QString& name, const QString& reason)
{
    error->kind = kind;
    error->message = name.isEmpty() ? reason : couldNot(Failed::Import, name, reason);
    return false;
}

// Pages of a PDF are shaped as the page; the long side is the board's width.
QSize pictureSizeOf(QSizeF points)
{
    const double longest = std::max(points.width(), points.height());
    const double scale = SLIDE_LONG_SIDE / longest;
    // A page of 720 x 540 points has scale 2000 / 720 and becomes 2000 x 1500 pixels. The lower
    // bound of 1 matters for a very thin strip, whose short side would otherwise round to 0 and
    // make an empty picture.
    return {std::max(1, static_cast<int>(std::lround(points.width() * scale))),
            std::max(1, static_cast<int>(std::lround(points.height() * scale)))};
}

// An empty result means the writer failed; pageFileBytes relies on that to fall back to the other
// format. Quality -1 leaves the choice to the format's default.
QByteArray encoded(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return {};
    return bytes;
}

// PNG keeps text and lines exact; a photograph is JPEG where that is much smaller.
QByteArray pageFileBytes(const QImage& image)
{
    QByteArray png = encoded(image, "png", -1);
    QByteArray jpeg = encoded(image, "jpeg", 90);
    // JPEG wins only when it is under a third of the PNG: 300 KB against 1000 KB is taken (900 <
    // 1000), 400 KB is not. It also steps in when the PNG failed. If both failed the result is
    // empty, which makePage reports as an error.
    if (!jpeg.isEmpty() && (png.isEmpty() || jpeg.size() * 3 < png.size()))
        return jpeg;
    return png;
}


// Asks the reader for the size only, so a long list of pictures can be measured without holding
// their pixels. An invalid size stands for any failure, and openPictures turns it into Damaged.
QSize announcedPictureSize(const QString& path)
{
    QFile file;
    QString reason;
    if (!openForReading(file, path, &reason))
        return {};
    // peek leaves the file at its start, where the reader has to begin.
    const QByteArray format = importedPictureFormat(file.peek(8));
    if (format.isEmpty())
        return {};
    QImageReader reader(&file, format);
    // Only the format found from the content is tried.
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

}  // namespace

// Order and repeats are kept: "1,3,5-7" gives 0, 2, 4, 5, 6, and "2,2" gives page 1 twice. A valid
// list has at least one entry, so an empty result always means an error.
std::vector<int> parsePageList(const QString& text, QString* error)
{
    std::vector<int> pages;
    // Writes *out only on success. Spaces around a number are allowed; 0, signs that make it
    // negative and empty text are refused.
    const auto number = [](QStringView part, int* out) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 1)
            return false;
        *out = n;
        return true;
    };
    if (text.trimmed().isEmpty()) {
        *error = QCoreApplication::translate("SlideImport", "no pages given");
        return {};
    }
    // Empty parts are kept by the split, so "1,,3" or a trailing comma ends in the page number
    // error.
    for (QStringView part : QStringView(text).split(u',')) {
        // Splits at the first dash only. "-3" leaves nothing before it and "5-7-9" leaves "7-9"
        // after it; neither side parses, so both are reported as bad ranges.
        const qsizetype dash = part.indexOf(u'-');
        int first = 0;
        int last = 0;
        if (dash < 0) {
            if (!number(part, &first)) {
                *error = QCoreApplication::translate("SlideImport", "'%1' is not a page number (pages count from 1)")
                             .arg(part.trimmed());
                return {};
            }
            last = first;
        } else if (!number(part.first(dash), &first) || !number(part.sliced(dash + 1), &last)) {
            *error = QCoreApplication::translate("SlideImport", "'%1' is not a range of pages such as 5-7")
                         .arg(part.trimmed());
            return {};
        } else if (last < first) {
            *error = QCoreApplication::translate("SlideImport", "the range '%1' runs backwards").arg(part.trimmed());
            return {};
        }
        // Tested before the range is expanded, so that "1-2000000000" does not fill memory first.
        // The sum is one less than the new length: with 100 boards as the limit, "1-1000" gives
        // 999 and passes, "1-1001" gives 1000 and is refused.
        if (last - first + pages.size() >= MAX_BOARDS * 10) {
            *error = QCoreApplication::translate("SlideImport", "more pages than a lecture could hold");
            return {};
        }
        for (int p = first; p <= last; ++p)
            pages.push_back(p - 1);
    }
    return pages;
}

QByteArray deckFileHead(const QString& path, QString* reason)
{
    QFile file;
    QString why;
    if (!openForReading(file, path, &why)) {
        if (reason)
            *reason = why;
        return {};
    }
    // An empty file opens without trouble, so it needs a reason of its own here; callers take an
    // empty head as failure.
    const QByteArray head = file.read(1024);
    if (head.isEmpty() && reason)
        *reason = QCoreApplication::translate("SlideImport", "empty or unreadable");
    return head;
}

// PDF readers take the header anywhere in the first kilobyte.
bool isPdfHead(const QByteArray& head)
{
    return head.left(1024).contains("%PDF-");
}

// Defined here because the header only declares PdfDocument, and deleting pdf_ needs the whole
// type.
SlideDeck::~SlideDeck() = default;

std::unique_ptr<SlideDeck> SlideDeck::open(const QString& path, const QByteArray& password, SlideError* error)
{
    const QString name = QFileInfo(path).fileName();
    QString reason;
    const QByteArray head = deckFileHead(path, &reason);
    if (head.isEmpty()) {
        fail(error, SlideErrorKind::NotADeck, name, reason);
        return nullptr;
    }
    if (!isPdfHead(head)) {
        if (importedPictureFormat(head).isEmpty()) {
            fail(error, SlideErrorKind::NotADeck, name, QCoreApplication::translate("SlideImport", "not a PDF"));
            return nullptr;
        }
        // A single picture becomes a deck of one page.
        return openPictures({path}, error);
    }

    // Reached only for a file with a PDF head, so picture decks do not load the module.
    const OpenPdfFunction openPdf = pdfModule(&reason);
    if (!openPdf) {
        fail(error, SlideErrorKind::NoPdfSupport, name, reason);
        return nullptr;
    }
    QFile file;
    if (!openForReading(file, path, &reason)) {
        fail(error, SlideErrorKind::NotADeck, name, reason);
        return nullptr;
    }
    const QByteArray data = file.readAll();
    PdfOpened outcome = PdfOpened::Damaged;
    // The module hands over an object made with new, and this pointer owns it from here on. On
    // null, outcome tells a locked file from a damaged one.
    std::unique_ptr<PdfDocument> pdf(openPdf(data, password, &outcome));
    if (!pdf) {
        if (outcome == PdfOpened::Locked)
            fail(error, SlideErrorKind::PasswordProtected, name,
                 QCoreApplication::translate("SlideImport", "password-protected"));
        else
            fail(error, SlideErrorKind::Damaged, name, QCoreApplication::translate("SlideImport", "damaged"));
        return nullptr;
    }
    if (pdf->pageCount() <= 0) {
        fail(error, SlideErrorKind::NoPages, name, QCoreApplication::translate("SlideImport", "no pages"));
        return nullptr;
    }
    std::unique_ptr<SlideDeck> deck(new SlideDeck);
    deck->name_ = name;
    for (int p = 0; p < pdf->pageCount(); ++p) {
        const QSizeF points = pdf->pageSize(p);
        // Written as a negated test so that a size that is not a number is refused too. One page
        // without a size refuses the whole deck.
        if (!(points.width() > 0 && points.height() > 0)) {
            fail(error, SlideErrorKind::Damaged, name,
                 QCoreApplication::translate("SlideImport", "damaged: page %1 has no size").arg(p + 1));
            return nullptr;
        }
        deck->sizes_.push_back(pictureSizeOf(points));
    }
    // A set pdf_ is what makes makePage render; otherwise it reads pictures_.
    deck->pdf_ = std::move(pdf);
    return deck;
}

// All or nothing: the first file that fails refuses the whole deck, and the error names that file.
std::unique_ptr<SlideDeck> SlideDeck::openPictures(const QStringList& paths, SlideError* error)
{
    if (paths.isEmpty()) {
        fail(error, SlideErrorKind::NoPages, QString(), QCoreApplication::translate("SlideImport", "no pictures"));
        return nullptr;
    }
    std::unique_ptr<SlideDeck> deck(new SlideDeck);
    // Later errors about the deck as a whole start with the first picture's name.
    deck->name_ = QFileInfo(paths.front()).fileName();
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QString reason;
        const QByteArray head = deckFileHead(path, &reason);
        if (head.isEmpty()) {
            fail(error, SlideErrorKind::NotADeck, name, reason);
            return nullptr;
        }
        if (importedPictureFormat(head).isEmpty()) {
            fail(error, SlideErrorKind::NotADeck, name,
                 QCoreApplication::translate("SlideImport", "not a JPEG, PNG, BMP or GIF picture"));
            return nullptr;
        }
        const QSize size = announcedPictureSize(path);
        if (!size.isValid() || size.isEmpty()) {
            fail(error, SlideErrorKind::Damaged, name, QCoreApplication::translate("SlideImport", "damaged"));
            return nullptr;
        }
        deck->sizes_.push_back(size);
    }
    // pictures_ and sizes_ share their index. Only the paths are kept, so makePage opens the files
    // again and they must still be there.
    deck->pictures_ = paths;
    return deck;
}

int SlideDeck::pageCount() const
{
    return static_cast<int>(sizes_.size());
}

QSize SlideDeck::pictureSize(int page) const
{
    // No range test here: page must be from 0 to pageCount() - 1. SlideImport::check tests its
    // page numbers before it asks.
    return sizes_[static_cast<std::size_t>(page)];
}

bool SlideDeck::makePage(int page, Page* out, SlideError* error) const
{
    if (pdf_) {
        const QImage rendered = pdf_->render(page, pictureSize(page));
        if (rendered.isNull())
            return fail(error, SlideErrorKind::PageNotRendered, name_,
                        QCoreApplication::translate("SlideImport", "page %1 does not render").arg(page + 1));
        // Paper is white: the page keeps no transparency.
        out->image = drawableCopy(rendered.convertToFormat(QImage::Format_RGB32));
        // Encoded from the same image the board draws, so the stored page matches the one shown.
        out->file = pageFileBytes(out->image);
        if (out->file.isEmpty())
            return fail(error, SlideErrorKind::PageNotRendered, name_,
                        QCoreApplication::translate("SlideImport", "page %1 does not render").arg(page + 1));
        return true;
    }
    const QString& path = pictures_[page];
    const QString name = QFileInfo(path).fileName();
    QImage picture = decodeImportedPicture(path);
    if (picture.isNull())
        return fail(error, SlideErrorKind::Damaged, name, QCoreApplication::translate("SlideImport", "damaged"));
    out->image = drawableCopy(picture);
    // A JPEG is kept as it came; any other is stored as a page is, never as BMP,
    // and as it shows, flattened onto white.
    QFile file;
    QString reason;
    QByteArray original;
    // The peek does not move the position, so readAll still gets the JPEG from its first byte.
    if (openForReading(file, path, &reason) && importedPictureFormat(file.peek(8)) == "jpeg")
        original = file.readAll();
    // If the file can no longer be read, original is empty and the decoded picture is encoded
    // instead.
    out->file = original.isEmpty() ? pageFileBytes(out->image) : original;
    if (out->file.isEmpty())
        return fail(error, SlideErrorKind::PageNotRendered, name,
                    QCoreApplication::translate("SlideImport", "cannot be stored"));
    return true;
}

SlideImport::SlideImport(std::unique_ptr<SlideDeck> deck, std::vector<int> pages)
    : deck_(std::move(deck)), pages_(std::move(pages))
{
    // An empty list becomes every page in order. parsePageList also returns an empty list on
    // error, so a caller must stop on that error, or the whole deck would be imported.
    if (pages_.empty())
        for (int p = 0; p < deck_->pageCount(); ++p)
            pages_.push_back(p);
}

SlideImport::~SlideImport() = default;

bool SlideImport::check(const CScribbleDoc& doc, SlideError* error, bool intoNew) const
{
    const QString& name = deck_->name();
    for (const int p : pages_)
        if (p < 0 || p >= deck_->pageCount())
            return fail(error, SlideErrorKind::BadPages, name,
                        QCoreApplication::translate("SlideImport", "has no page %1 (it has %2)")
                            .arg(p + 1)
                            .arg(deck_->pageCount()));
    // A new lecture's one empty board takes the first page.
    const int fits = MAX_BOARDS - (intoNew ? 0 : doc.boardCount);
    // With 98 of 100 boards in use, 2 pages fit; into a new lecture all 100 do, as its one board
    // is reused.
    if (total() > fits)
        return fail(
            error, SlideErrorKind::TooManyBoards, name,
            QCoreApplication::translate(
                "SlideImport", "%1 pages do not fit: a lecture has at most %2 boards, and %3 more fit in this one")
                .arg(total())
                .arg(MAX_BOARDS)
                .arg(fits));
    // An estimate from the sizes known beforehand, counted as RGB32. A page listed twice is
    // counted twice.
    std::int64_t needed = 0;
    for (const int p : pages_)
        needed += decodedBytes(deck_->pictureSize(p), QImage::Format_RGB32);
    const std::int64_t left = LECTURE_PICTURE_BYTES - lecturePictureBytes(doc);
    // The message rounds the need up and the rest down, so the two figures cannot look equal: 10.2
    // MB needed with 10.1 MB left reads as 11 and 10. A lecture already over its budget shows 0
    // left.
    if (needed > left)
        return fail(error, SlideErrorKind::OverBudget, name,
                    QCoreApplication::translate(
                        "SlideImport",
                        "%1 pages need %2 MB for their pictures, and this lecture has %3 MB left of the %4 MB "
                        "its pictures may use")
                        .arg(total())
                        .arg((needed + (1 << 20) - 1) >> 20)
                        .arg(std::max<std::int64_t>(0, left) >> 20)
                        .arg(LECTURE_PICTURE_BYTES >> 20));
    return true;
}

bool SlideImport::step(SlideError* error)
{
    if (finished())
        return true;
    SlideDeck::Page page;
    // The number of pages made is also the index of the next one. A failed page adds nothing to
    // made_, so another call tries the same page again.
    if (!deck_->makePage(pages_[made_.size()], &page, error))
        return false;
    made_.push_back(std::move(page));
    return true;
}

// Every refusal comes before the first insertBoard, which is what keeps the lecture unchanged when
// this returns false.
bool SlideImport::insertInto(CScribbleDoc& doc, int afterBoard, SlideError* error)
{
    const QString& name = deck_->name();
    if (doc.transportState != DOCSTATE_STOP)
        return fail(error, SlideErrorKind::NotStopped, name,
                    QCoreApplication::translate("SlideImport", "boards are added only while the lecture is stopped"));
    if (!finished())
        return fail(error, SlideErrorKind::PageNotRendered, name,
                    QCoreApplication::translate("SlideImport", "not all pages are made"));
    const bool intoNew = afterBoard == -1;
    if (intoNew && (doc.boardCount != 1 || !doc.boards[0].isEmpty()))
        return fail(error, SlideErrorKind::TooManyBoards, name,
                    QCoreApplication::translate("SlideImport", "the lecture is not a new one"));
    if (!intoNew && (afterBoard < 0 || afterBoard >= doc.boardCount))
        return fail(error, SlideErrorKind::TooManyBoards, name,
                    QCoreApplication::translate("SlideImport", "there is no board %1").arg(afterBoard + 1));
    // The lecture may have gained boards or pictures since the caller's own check.
    if (!check(doc, error, intoNew))
        return false;

    for (int i = 0; i < total(); ++i) {
        int board = 0;
        if (!intoNew || i > 0) {
            // After board 4, three pages are inserted after 4, 5 and 6 and become boards 5, 6 and
            // 7. In a new lecture page 0 takes board 0 and page 1 is inserted after it.
            const int after = intoNew ? i - 1 : afterBoard + i;
            doc.insertBoard(after);
            board = after + 1;
            // Without windows no first paint brings the new board, the last
            // one, to its place: the document is told to here.
            if (doc.host().boardWindows().empty()) {
                // Moves the new board down one place per swap, keeping the others in order. With 6
                // boards and a target of 3, swapBoards gets 4, then 3.
                for (int b = doc.boardCount - 1; b > board; --b)
                    doc.swapBoards(b - 1, nullptr);
                doc.insertAt = -1;
            }
        }
        // Made once the board has its final index, and kept to the end of this pass so that it
        // spans both appends.
        const JournalHook journalHook(doc.journal, board);
        const SlideDeck::Page& page = made_[static_cast<std::size_t>(i)];
        const BoardRect r = slideRect(page.image.size());
        // What placing a picture with two clicks records: the picture's
        // corner and size, then the marker that ends the action.
        Event picture;
        picture.x = r.x;
        picture.y = r.y;
        picture.width = r.width;
        picture.height = r.height;
        picture.kind = EVENTKIND_IMAGE;
        picture.phase = EVENTPHASE_DOWN;
        picture.frame = 0;
        picture.color = doc.color;
        picture.setImage(EventPicture(page.image, page.file));
        Board& events = doc.boards[static_cast<std::size_t>(board)];
        events.append(picture);
        // The board's copy is now the picture's only owner.
        picture.releaseImage();
        Event marker;
        marker.kind = EVENTKIND_ENDMARK;
        marker.phase = EVENTPHASE_NONE;
        marker.frame = 0;
        marker.color = doc.color;
        events.append(marker);
    }
    // Frees the decoded pages. done() is 0 again, so a second insertInto is refused until the
    // pages are made anew.
    made_.clear();
    doc.host().setModified(true);
    doc.host().updateAllWindows();
    return true;
}

// Goes by each picture's real format, and counts it once for every event that holds it.
std::int64_t lecturePictureBytes(const CScribbleDoc& doc)
{
    std::int64_t bytes = 0;
    for (int b = 0; b < doc.boardCount; ++b)
        for (const Event& e : doc.boards[static_cast<std::size_t>(b)])
            if (e.holdsPicture())
                if (const std::shared_ptr<QImage> picture = e.image.get())
                    bytes += decodedBytes(picture->size(), picture->format());
    return bytes;
}

BoardRect slideRect(QSize picture)
{
    // Stays all zero for an empty picture; with both sides 0 the divisions below would have no
    // result.
    BoardRect r;
    if (picture.isEmpty())
        return r;
    // The wider of the two shapes fills the board's width, else its height.
    if (std::int64_t{picture.width()} * BOARD_HEIGHT >= std::int64_t{picture.height()} * BOARD_WIDTH) {
        r.width = BOARD_WIDTH;
        // On a board 2000 wide, a 1600 x 400 picture that fills the width gets a height of 500.
        r.height = static_cast<int>(std::lround(double(BOARD_WIDTH) * picture.height() / picture.width()));
    } else {
        r.height = BOARD_HEIGHT;
        r.width = static_cast<int>(std::lround(double(BOARD_HEIGHT) * picture.width() / picture.height()));
    }
    // Whole-number halves: an odd remainder leaves its extra pixel at the right or the bottom.
    r.x = (BOARD_WIDTH - r.width) / 2;
    r.y = (BOARD_HEIGHT - r.height) / 2;
    return r;
}

}  // namespace mirvane
