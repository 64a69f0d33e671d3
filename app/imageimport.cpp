#include "app/imageimport.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/prompts.h"
#include "model/event.h"
#include "model/scribbledoc.h"
#include "view/applicationname.h"

#include <QColorSpace>
#include <QImageReader>

#include <memory>

namespace mirvane {

const QString IMAGE_FILE_FILTER =
    QStringLiteral("JPG Files (*.jpg);;Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)");

QImage decodePicture(const QString& path)
{
    QImageReader reader(path);
    // The pixels as the file has them: no turning by its orientation tag.
    reader.setAutoTransform(false);
    QImage picture = reader.read();
    if (picture.isNull())
        return {};
    // Colour management off: the stored values, without a colour space.
    picture.setColorSpace(QColorSpace());
    return picture.convertToFormat(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

void importImage(BoardWidget& board)
{
    const QString path = prompts().openFileName(&board, QStringLiteral("Open"), IMAGE_FILE_FILTER);
    if (path.isEmpty())
        return;
    CScribbleDoc& doc = board.lecture().doc();
    doc.pendingImage.reset();
    if (doc.mode == EVENTKIND_IMAGE)
        doc.mode = EVENTKIND_PEN;
    QImage picture = decodePicture(path);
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
