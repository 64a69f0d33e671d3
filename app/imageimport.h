#pragma once

// Import Image: a picture file decoded and left pending in the lecture, to be
// placed on the board with the next two clicks.

#include <QImage>
#include <QString>

namespace mirvane {

class BoardWidget;

// The open dialog's filter: all pictures first, then JPG, Windows BMP, PNG and GIF files.
extern const char* const IMAGE_FILE_FILTER;

// Why the picture at path was not imported, in one sentence that names it.
QString importErrorText(const QString& path);

// The command on the board window: asks for a file and makes it the pending
// picture, or says why it could not.
void importImage(BoardWidget& board);

}  // namespace mirvane
