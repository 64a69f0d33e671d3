#include "app/imageimport.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/prompts.h"
#include "model/event.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "view/applicationname.h"

#include <memory>

namespace mirvane {

const QString IMAGE_FILE_FILTER =
    QStringLiteral("JPG Files (*.jpg);;Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)");

void importImage(BoardWidget& board)
{
    const QString path = prompts().openFileName(&board, QStringLiteral("Open"), IMAGE_FILE_FILTER);
    if (path.isEmpty())
        return;
    CScribbleDoc& doc = board.lecture().doc();
    doc.pendingImage.reset();
    if (doc.mode == EVENTKIND_IMAGE)
        doc.mode = EVENTKIND_PEN;
    QImage picture = decodeImportedPicture(path);
    if (picture.isNull()) {
        prompts().message(&board, QStringLiteral("Error importing file!"), APPLICATION_NAME);
        return;
    }
    doc.pendingImage = std::make_shared<QImage>(std::move(picture));
    doc.modeBeforeImage = doc.mode;
    doc.mode = EVENTKIND_IMAGE;
    doc.cornerIdle = 1;
}

}  // namespace mirvane
