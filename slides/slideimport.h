#pragma once

// Slides as boards: the pages of a PDF, or picture files, each becoming one
// new board that holds the page as one picture at its first frame. Qt Gui
// only; Poppler is loaded from a module of ours when the first PDF opens.
//
// How a window program drives an import (interface thread, lecture stopped):
//
//   SlideError error;
//   std::unique_ptr<SlideDeck> deck = SlideDeck::open(path, password, &error);
//   // error.kind == SlideErrorKind::PasswordProtected: ask for the password
//   // and open again with it; a wrong one gives PasswordProtected again.
//   SlideImport import(std::move(deck), pages);        // pages: {} for all
//   if (!import.check(doc, &error)) -> show error.message, nothing changed
//   while (!import.finished()) {                        // e.g. one per timer tick
//       "Importing slides, page %1 of %2." with import.done() + 1, import.total()
//       if (!import.step(&error)) -> show error.message, nothing changed
//       Escape: drop the SlideImport; nothing changed
//   }
//   if (!import.insertInto(doc, doc.focusBoard, &error)) -> show error.message
//
// insertInto inserts the boards one by one with CScribbleDoc::insertBoard, as
// Board > Insert does: each makes its window through the DocumentHost, whose
// first paint moves the new board to its place. The journal is told of each
// insertion and of each board's picture.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace mirvane {

class CScribbleDoc;
class PdfDocument;

// The long side of a page's picture, in pixels: the board's width, so a page
// is as sharp as the board in the zoomed view and in every export.
constexpr int SLIDE_LONG_SIDE = 2000;

enum class SlideErrorKind {
    None,
    NotADeck,           // neither a PDF nor a picture we import
    Damaged,            // a PDF that Poppler cannot read
    PasswordProtected,  // no password, or a wrong one
    NoPages,
    PageNotRendered,
    BadPages,           // a page list naming pages the deck does not have
    NoPdfSupport,       // our Poppler module or Poppler itself cannot be loaded
    TooManyBoards,      // the lecture's 100 boards would be exceeded
    OverBudget,         // the lecture's picture budget would be exceeded
    NotStopped,         // boards are inserted only while the lecture is stopped
};

struct SlideError {
    SlideErrorKind kind = SlideErrorKind::None;
    // For the lecturer, starting with the file's name: "talk.pdf: password-protected".
    QString message;
};

// A --pages list: numbers counting from 1, commas, ranges "5-7", in the order
// given ("1,3,5-7"). Returns the pages counted from 0; empty with *error set
// when the text is not such a list.
std::vector<int> parsePageList(const QString& text, QString* error);

// A file's first kilobyte, enough to tell a PDF or a picture by; opened
// without waiting on a pipe. Empty, with *reason when given, when it cannot
// be read.
QByteArray deckFileHead(const QString& path, QString* reason = nullptr);
// Whether a file that starts so is a PDF.
bool isPdfHead(const QByteArray& head);

// An opened deck: a PDF, or picture files standing for its pages.
class SlideDeck {
public:
    ~SlideDeck();
    SlideDeck(const SlideDeck&) = delete;
    SlideDeck& operator=(const SlideDeck&) = delete;

    // A PDF (known by its first bytes) or one picture file. Null with *error
    // set when it cannot be opened; password is tried when the PDF is locked.
    static std::unique_ptr<SlideDeck> open(const QString& path, const QByteArray& password, SlideError* error);
    // JPEG, PNG, BMP or GIF files (known by their content), one page each.
    static std::unique_ptr<SlideDeck> openPictures(const QStringList& paths, SlideError* error);

    int pageCount() const;
    // The file's name, as errors start with it.
    QString name() const { return name_; }
    // The size, in pixels, the page's picture will have; known before it is made.
    QSize pictureSize(int page) const;

    struct Page {
        QImage image;     // decoded, as the board draws it
        QByteArray file;  // the bytes the lecture file keeps: PNG or JPEG (or the picture's own)
    };
    // Makes page (counted from 0); false with *error set when it does not render.
    bool makePage(int page, Page* out, SlideError* error) const;

private:
    SlideDeck() = default;
    QString name_;
    std::unique_ptr<PdfDocument> pdf_;
    QStringList pictures_;
    std::vector<QSize> sizes_;
};

// Making the pages of one import, one step a page, and putting them into a lecture.
class SlideImport {
public:
    // pages: counted from 0, in board order; empty takes every page.
    SlideImport(std::unique_ptr<SlideDeck> deck, std::vector<int> pages = {});
    ~SlideImport();

    // Before anything is made: that the pages exist, that the boards fit in
    // the lecture's 100 and the pictures in its picture budget. Changes nothing.
    // intoNew: for insertInto(doc, -1, ...), where the lecture's one board is taken.
    bool check(const CScribbleDoc& doc, SlideError* error, bool intoNew = false) const;

    int total() const { return static_cast<int>(pages_.size()); }
    int done() const { return static_cast<int>(made_.size()); }
    bool finished() const { return done() == total(); }
    // Makes the next page; false with *error set when it does not render.
    bool step(SlideError* error);

    // Once finished: checks again, then inserts the boards after board
    // afterBoard, in page order, each holding its page. afterBoard -1 is for a
    // new lecture: its one board, which must be empty, takes the first page.
    // Stopped lectures only. False with *error set, and the lecture unchanged,
    // when refused.
    bool insertInto(CScribbleDoc& doc, int afterBoard, SlideError* error);

private:
    std::unique_ptr<SlideDeck> deck_;
    std::vector<int> pages_;
    std::vector<SlideDeck::Page> made_;
};

// The decoded bytes the lecture's pictures take now, as the budget counts them.
std::int64_t lecturePictureBytes(const CScribbleDoc& doc);

// The picture's rectangle on the board: the largest of the picture's shape,
// centred on the board's whole area.
struct BoardRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
BoardRect slideRect(QSize picture);

}  // namespace mirvane
