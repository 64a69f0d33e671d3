#pragma once

// Import Slides: every page of a PDF, or every picture chosen, becomes a new
// board after the board in front. The pages are made over the heartbeat by
// the board window, which puts them in at the end.

#include <QString>
#include <QStringList>

namespace mirvane {

class BoardWidget;

// The open dialog's filter: PDFs and pictures first, then each kind alone.
extern const char* const SLIDES_FILE_FILTER;

// Whether files dropped on the main window are slides: one PDF, or two or
// more pictures (one picture alone is not).
bool areSlideFiles(const QStringList& files);

// The command on the board window: asks for the files, then imports them.
void importSlides(BoardWidget& board);
// Opens the files (asking for a PDF's password) and starts making their
// boards after board's own; says why when they cannot be.
void importSlideFiles(BoardWidget& board, const QStringList& files);

}  // namespace mirvane
