#include "app/imageimport.h"

#include "app/boardwidget.h"
#include "app/lecturedocument.h"
#include "app/prompts.h"
#include "model/event.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "view/applicationname.h"

#include <QColorSpace>
#include <QImageReader>
#include <QPainter>

#include <memory>

namespace mirvane {

const QString IMAGE_FILE_FILTER =
    QStringLiteral("JPG Files (*.jpg);;Windows BMP Files (*.bmp);;PNG Files (*.png);;GIF Files (*.gif)");

QImage decodePicture(const QString& path)
{
    QImageReader reader(path);
    // The pixels as the file has them: no turning by its orientation tag.
    reader.setAutoTransform(false);
    QImage picture = decodeWithinBudget(reader, nullptr).image;
    if (picture.isNull())
        return {};
    // Colour management off: the stored values, without a colour space.
    picture.setColorSpace(QColorSpace());
    if (!picture.hasAlphaChannel())
        return picture;
    // The lecture file keeps pictures without transparency, and the window
    // copies them as they are: flattened here, the window, the saved file and
    // the movie show the same picture.
    QImage flat(picture.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return {};
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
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
