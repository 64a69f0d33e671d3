/*
 * Asks for a picture file, decodes it and hands it to the board's lecture as the pending image.
 * importImage drives the whole sequence and changes the document only once a file has been chosen.
 * If decoding fails, importErrorText looks at the file again to find a reason to show.
 */
#include "app/imageimport.h"

#include "app/boardwidget.h"
#include "app/filedialogs.h"
#include "app/lecturedocument.h"
#include "app/prompts.h"
#include "model/applicationname.h"
#include "model/event.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>

namespace mirvane {

const char* const IMAGE_FILE_FILTER = QT_TRANSLATE_NOOP("ImageImport",
    "All pictures (*.jpg *.jpeg *.bmp *.png *.gif);;JPG Files (*.jpg *.jpeg);;Windows BMP Files (*.bmp);;"
    "PNG Files (*.png);;GIF Files (*.gif)");

QString importErrorText(const QString& path)
{
    const QFileInfo file(path);
    QString reason;
    // A missing file would fail the next test too, so it is ruled out first to get its own
    // wording.
    if (!file.exists())
        reason = QCoreApplication::translate("ImageImport", "the file does not exist");
    else if (!file.isFile() || !file.isReadable())
        reason = QCoreApplication::translate("ImageImport", "the file cannot be read");
    else
        reason =
            QCoreApplication::translate("ImageImport", "it is not a JPEG, BMP, PNG or GIF picture that can be decoded");
    return couldNot(Failed::Import, path, reason);
}

void importImage(BoardWidget& board)
{
    CScribbleDoc& doc = board.lecture().doc();
    const QString path = askOpenFile(&board, QCoreApplication::translate("ImageImport", "Import Image"), doc.path,
                                     QCoreApplication::translate("ImageImport", IMAGE_FILE_FILTER));
    if (path.isEmpty())
        return;
    // From here the earlier pending picture is gone, even if the new file cannot be decoded; a
    // cancelled dialog leaves it alone.
    doc.pendingImage.reset();
    // Leaves image mode before modeBeforeImage is set below. A second import in a row thus records
    // EVENTKIND_PEN there, not EVENTKIND_IMAGE.
    if (doc.mode == EVENTKIND_IMAGE)
        doc.mode = EVENTKIND_PEN;
    QImage picture = decodeImportedPicture(path);
    if (picture.isNull()) {
        prompts().error(&board, importErrorText(path), APPLICATION_NAME);
        return;
    }
    doc.pendingImage = std::make_shared<QImage>(std::move(picture));
    doc.modeBeforeImage = doc.mode;
    doc.mode = EVENTKIND_IMAGE;
    doc.cornerIdle = 1;
}

}  // namespace mirvane
