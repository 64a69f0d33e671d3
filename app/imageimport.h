#pragma once

// Import Image: a picture file decoded and left pending in the lecture, to be
// placed on the board with the next two clicks.

#include <QImage>
#include <QString>

namespace mirvane {

class BoardWidget;

// The open dialog's filter: JPG, Windows BMP, PNG and GIF files.
extern const QString IMAGE_FILE_FILTER;

// The command on the board window: asks for a file and makes it the pending
// picture, or shows "Error importing file!".
void importImage(BoardWidget& board);

}  // namespace mirvane
