#pragma once

// Final board images, an export beside the movies: each board at its end,
// drawn as a window of the board's own size shows it in the fit mapping,
// written as PNG pictures and as a PDF handout with a page per board. The
// handout is drawn the same way onto a PDF painter, so strokes, circles and
// grids stay lines and curves and pictures are embedded as they are.
//
// The walk selects each board's sound to learn its length and selects the
// board that was current again at the end: call it while nothing plays or
// records.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace mirvane {

class CScribbleDoc;

// One pixel per board unit.
inline constexpr QSize BOARD_IMAGE_SIZE{2000, 1500};

// The lecture's name in the files' names: its file's name without its
// extension, or its title before it was ever saved.
QString lectureName(const CScribbleDoc& doc);
// "<lecture> - Board N.png", boards counted from 1 as the windows show them.
QString boardImageName(const QString& lecture, int board);
// "<lecture>.pdf".
QString handoutName(const QString& lecture);

// The board at its end (its sound's length) at BOARD_IMAGE_SIZE; a null
// image when there is not memory for it.
QImage finalBoardImage(CScribbleDoc& doc, int board);

// Writes image as a PNG file: complete, or false with the message for the
// user ("Could not write PATH: reason.") and a file already at path as it was.
bool writePng(const QImage& image, const QString& path, QString* error);
// Writes the board's final image as a PNG file. False with a message for the
// user when it could not be written; nothing is left at path then.
bool writeBoardImage(CScribbleDoc& doc, int board, const QString& path, QString* error);
// A page per board, each board's final image on it.
bool writeHandout(CScribbleDoc& doc, const QString& path, QString* error);

// Every board's image into folder, named by boardImageName, and, unless
// pdfPath is empty, the handout. written lists the files made, in order.
// Stops at the first failure with its message.
bool writeAllBoardImages(CScribbleDoc& doc, const QString& folder, const QString& pdfPath, QStringList* written,
                         QString* error);

}  // namespace mirvane
