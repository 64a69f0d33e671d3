#include "app/boardimageexport.h"

#include "app/boardwidget.h"
#include "app/filedialogs.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/mainstatusbar.h"
#include "app/prompts.h"
#include "export/boardimages.h"
#include "model/applicationname.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace mirvane {

namespace {

// Writing a hundred boards takes a moment; the pointer says so.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

void showDone(BoardWidget& board, const QString& text)
{
    board.view().showStatusNote(text);
}

}  // namespace

void exportFinalBoardImage(BoardWidget& board)
{
    CScribbleDoc& doc = board.lecture().doc();
    const int b = board.view().boardIndex();
    const QString name = boardImageName(lectureName(doc), b);
    const QString path =
        askSaveFile(&board, QCoreApplication::translate("BoardImageExport", "Export Final Board Image"), doc.path, name,
                    QStringLiteral("png"),
                    QCoreApplication::translate("BoardImageExport", "PNG Files (*.png);;All Files (*)"));
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    {
        const BusyCursor busy;
        written = writeBoardImage(doc, b, path, &error);
    }
    if (!written) {
        prompts().error(&board, error, APPLICATION_NAME);
        return;
    }
    showDone(board, exportedMessage(path));
}

void exportAllBoardImages(BoardWidget& board)
{
    CScribbleDoc& doc = board.lecture().doc();
    const QString folder =
        prompts().existingFolder(&board, QCoreApplication::translate("BoardImageExport", "Export All Board Images"),
                                 dialogFolder(doc.path));
    if (folder.isEmpty())
        return;
    rememberDialogFolder(QDir(folder).filePath(QStringLiteral(".")));
    const QString lecture = lectureName(doc);
    const QDir dir(folder);
    const QString handout = dir.filePath(handoutName(lecture));
    bool replacing = QFileInfo::exists(handout);
    for (int b = 0; b < doc.boardCount && !replacing; ++b)
        replacing = QFileInfo::exists(dir.filePath(boardImageName(lecture, b)));
    if (replacing
        && !prompts().askYesNo(
            &board,
            QCoreApplication::translate("BoardImageExport", "%1 already holds images of %2.\nReplace them?")
                .arg(QDir::toNativeSeparators(folder), lecture),
            APPLICATION_NAME))
        return;
    QStringList written;
    QString error;
    bool done = false;
    {
        const BusyCursor busy;
        done = writeAllBoardImages(doc, folder, handout, &written, &error);
    }
    if (!done) {
        prompts().error(&board, error, APPLICATION_NAME);
        return;
    }
    showDone(board, boardImagesWrittenMessage(doc.boardCount, handout, folder));
}

}  // namespace mirvane
