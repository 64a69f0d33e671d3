#include "app/slidesimport.h"

#include "app/boardwidget.h"
#include "app/filedialogs.h"
#include "app/lecturedocument.h"
#include "app/prompts.h"
#include "model/applicationname.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "slides/slideimport.h"
#include "view/boardsimportjob.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <utility>

namespace mirvane {

const char* const SLIDES_FILE_FILTER = QT_TRANSLATE_NOOP("SlidesImport",
    "Slides (*.pdf *.jpg *.jpeg *.png *.bmp *.gif);;PDF Files (*.pdf);;"
    "All pictures (*.jpg *.jpeg *.bmp *.png *.gif)");

namespace {

// The board window's side of one import: the engine's import and its errors.
class SlideBoardsJob : public BoardsImportJob {
public:
    explicit SlideBoardsJob(std::unique_ptr<SlideImport> import) : import_(std::move(import)) {}

    bool step() override
    {
        if (import_->finished())
            return false;
        SlideError error;
        if (!import_->step(&error)) {
            error_ = error.message;
            return false;
        }
        return !import_->finished();
    }
    int pagesDone() const override { return import_->done(); }
    int pageCount() const override { return import_->total(); }
    QString takeError() override { return std::exchange(error_, QString()); }
    bool insertAfter(CScribbleDoc& doc, int after, QString* error) override
    {
        SlideError refused;
        if (import_->insertInto(doc, after, &refused))
            return true;
        *error = refused.message;
        return false;
    }

private:
    std::unique_ptr<SlideImport> import_;
    QString error_;
};

bool isPdfFile(const QString& path)
{
    return isPdfHead(deckFileHead(path));
}

// The PDF opened with the password the lecturer gives, asked again while it
// is wrong. Null when it does not open or the lecturer cancelled (*cancelled).
std::unique_ptr<SlideDeck> openDeck(BoardWidget& board, const QString& path, SlideError* error, bool* cancelled)
{
    std::unique_ptr<SlideDeck> deck = SlideDeck::open(path, {}, error);
    bool asked = false;
    while (!deck && error->kind == SlideErrorKind::PasswordProtected) {
        const QString name = QFileInfo(path).fileName();
        const QString label =
            asked ? QCoreApplication::translate("SlidesImport", "That password does not open %1.\nPassword:").arg(name)
                  : QCoreApplication::translate("SlidesImport", "%1 is protected by a password.\nPassword:").arg(name);
        const std::optional<QString> password =
            prompts().askPassword(&board, label, QCoreApplication::translate("SlidesImport", "Import Slides"));
        if (!password) {
            *cancelled = true;
            return nullptr;
        }
        asked = true;
        deck = SlideDeck::open(path, password->toUtf8(), error);
    }
    return deck;
}

}  // namespace

bool areSlideFiles(const QStringList& files)
{
    if (files.size() == 1)
        return isPdfFile(files.front());
    if (files.size() < 2)
        return false;
    for (const QString& file : files)
        if (importedPictureFormat(deckFileHead(file)).isEmpty())
            return false;
    return true;
}

void importSlides(BoardWidget& board)
{
    const QStringList files =
        askOpenFiles(&board, QCoreApplication::translate("SlidesImport", "Import Slides"), board.lecture().doc().path,
                     QCoreApplication::translate("SlidesImport", SLIDES_FILE_FILTER));
    if (!files.isEmpty())
        importSlideFiles(board, files);
}

void importSlideFiles(BoardWidget& board, const QStringList& files)
{
    CScribbleDoc& doc = board.lecture().doc();
    if (files.isEmpty() || doc.transportState != DOCSTATE_STOP)
        return;
    SlideError error;
    bool cancelled = false;
    std::unique_ptr<SlideDeck> deck = files.size() == 1 && isPdfFile(files.front())
                                          ? openDeck(board, files.front(), &error, &cancelled)
                                          : SlideDeck::openPictures(files, &error);
    if (cancelled)
        return;
    if (!deck) {
        prompts().error(&board, error.message, APPLICATION_NAME);
        return;
    }
    auto import = std::make_unique<SlideImport>(std::move(deck));
    if (!import->check(doc, &error)) {
        prompts().error(&board, error.message, APPLICATION_NAME);
        return;
    }
    board.view().startBoardsImport(std::make_unique<SlideBoardsJob>(std::move(import)));
}

}  // namespace mirvane
