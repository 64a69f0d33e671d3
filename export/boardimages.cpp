#include "export/boardimages.h"

#include "audio/audiomanager.h"
#include "export/exportdriver.h"
#include "model/applicationname.h"
#include "model/nativepath.h"
#include "model/partfile.h"
#include "model/usermessage.h"
#include "model/scribbledoc.h"
#include "render/imagecanvas.h"
#include "render/paintercanvas.h"
#include "render/renderboard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cstring>

namespace mirvane {

namespace {

// A 4:3 page as large as fits across A4 or Letter turned sideways, the
// board's own proportions, without margins: printers fit it to the sheet.
const QPageLayout HANDOUT_PAGE(QPageSize(QSizeF(264, 198), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));

// Learning a board's length selects its sound; the board selected before
// is selected again afterwards.
class KeepSelectedBoard {
public:
    explicit KeepSelectedBoard(AudioManager& audio) : audio_(audio), board_(audio.getCurrentBoard()) {}
    ~KeepSelectedBoard()
    {
        if (audio_.getCurrentBoard() != board_)
            audio_.selectBoard(board_);
    }
    KeepSelectedBoard(const KeepSelectedBoard&) = delete;
    KeepSelectedBoard& operator=(const KeepSelectedBoard&) = delete;

private:
    AudioManager& audio_;
    int board_;
};

bool hasBoard(const CScribbleDoc& doc, int board, QString* error)
{
    if (board >= 0 && board < doc.boardCount)
        return true;
    *error = QCoreApplication::translate("Export", "The lecture has no board %1.").arg(board + 1);
    return false;
}

// The board at its end onto a canvas of BOARD_IMAGE_SIZE, in the plain fit
// view whatever zoom and overview the windows show.
void drawFinalBoard(CScribbleDoc& doc, Canvas& canvas, int board)
{
    doc.audio->selectBoard(board);
    const int end = doc.audio->boardChunkCount();
    renderBoard(doc.boards[static_cast<std::size_t>(board)], BoardPens{doc.pens, doc.dashedPen}, end, canvas,
                DisplaySettings::fit(BOARD_IMAGE_SIZE));
}

// A board without pictures holds a few pen colours: with a palette it is the
// same picture, smaller and many times quicker to encode.
QImage withPaletteWhenItFits(const QImage& image)
{
    if (image.format() != QImage::Format_RGB32 || image.isNull())
        return image;
    QImage indexed(image.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return image;
    QRgb last = *reinterpret_cast<const QRgb*>(image.constScanLine(0));
    QList<QRgb> colours{last};
    uchar lastIndex = 0;
    const auto rowBytes = static_cast<std::size_t>(image.width()) * sizeof(QRgb);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* out = indexed.scanLine(y);
        // Most rows of a board repeat the one above: blank paper.
        if (y > 0 && std::memcmp(in, image.constScanLine(y - 1), rowBytes) == 0) {
            std::memcpy(out, indexed.constScanLine(y - 1), static_cast<std::size_t>(image.width()));
            continue;
        }
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = in[x];
            if (pixel != last) {
                qsizetype i = colours.indexOf(pixel);
                if (i < 0) {
                    if (colours.size() == 256)
                        return image;
                    colours.append(pixel);
                    i = colours.size() - 1;
                }
                last = pixel;
                lastIndex = static_cast<uchar>(i);
            }
            out[x] = lastIndex;
        }
    }
    indexed.setColorTable(colours);
    return indexed;
}

QString outOfMemory(int board)
{
    return QCoreApplication::translate("Export", "Not enough memory for the image of board %1.").arg(board + 1);
}

}  // namespace

bool writePng(const QImage& image, const QString& path, QString* error)
{
    PartFile file(path);
    if (!file.create()) {
        *error = couldNot(Failed::Write, path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "png");
    const bool encoded = writer.write(image);
    // The file knows why a write failed; the encoder only that one did.
    if (!file.failed() && !encoded) {
        *error = couldNot(Failed::Write, path, writer.errorString());
        return false;
    }
    if (!file.commit()) {
        *error = couldNot(Failed::Write, path, file.errorString());
        return false;
    }
    return true;
}

QString lectureName(const CScribbleDoc& doc)
{
    const QString name = proposedExportName(doc.path);
    return name.isEmpty() ? proposedExportName(doc.title) : name;
}

QString boardImageName(const QString& lecture, int board)
{
    return QStringLiteral("%1 - Board %2.png").arg(lecture, QString::number(board + 1));
}

QString handoutName(const QString& lecture)
{
    return lecture + QStringLiteral(".pdf");
}

QImage finalBoardImage(CScribbleDoc& doc, int board)
{
    ImageCanvas canvas(BOARD_IMAGE_SIZE);
    if (canvas.image().isNull())
        return {};
    const KeepSelectedBoard keep(*doc.audio);
    drawFinalBoard(doc, canvas, board);
    return canvas.image();
}

bool writeBoardImage(CScribbleDoc& doc, int board, const QString& path, QString* error)
{
    if (!hasBoard(doc, board, error))
        return false;
    const QImage image = finalBoardImage(doc, board);
    if (image.isNull()) {
        *error = outOfMemory(board);
        return false;
    }
    return writePng(withPaletteWhenItFits(image), path, error);
}

bool writeHandout(CScribbleDoc& doc, const QString& path, QString* error)
{
    PartFile file(path);
    if (!file.create()) {
        *error = couldNot(Failed::Write, path, file.errorString());
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setTitle(lectureName(doc));
        pdf.setCreator(APPLICATION_NAME);
        pdf.setPageLayout(HANDOUT_PAGE);
        PainterCanvas canvas;
        if (!canvas.begin(&pdf, BOARD_IMAGE_SIZE)) {
            *error = couldNot(Failed::Write, path,
                              file.failed() ? file.errorString()
                                            : QCoreApplication::translate("Export", "the PDF could not be started"));
            return false;
        }
        const KeepSelectedBoard keep(*doc.audio);
        for (int b = 0; b < doc.boardCount; ++b) {
            if (b > 0)
                pdf.newPage();
            drawFinalBoard(doc, canvas, b);
        }
        canvas.end();
    }
    if (!file.commit()) {
        *error = couldNot(Failed::Write, path, file.errorString());
        return false;
    }
    return true;
}

bool writeAllBoardImages(CScribbleDoc& doc, const QString& folder, const QString& pdfPath, QStringList* written,
                         QString* error)
{
    if (!isFolder(folder)) {
        *error =
            exists(folder)
                ? QCoreApplication::translate("Export", "%1 is not a folder.").arg(QDir::toNativeSeparators(folder))
                : QCoreApplication::translate("Export", "The folder %1 does not exist.")
                      .arg(QDir::toNativeSeparators(folder));
        return false;
    }
    const QDir dir(folder);
    const QString lecture = lectureName(doc);
    for (int b = 0; b < doc.boardCount; ++b) {
        const QString path = dir.filePath(boardImageName(lecture, b));
        if (!writeBoardImage(doc, b, path, error))
            return false;
        written->append(path);
    }
    if (pdfPath.isEmpty())
        return true;
    if (!writeHandout(doc, pdfPath, error))
        return false;
    written->append(pdfPath);
    return true;
}

}  // namespace mirvane
