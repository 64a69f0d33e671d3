#pragma once

// The Board menu's two picture exports on the focused board window: the
// dialogs, the messages and the word in the status bar. The images
// themselves are the view's (view/boardimages.h).

namespace mirvane {

class BoardWidget;

// Asks for a PNG file and writes this board's final image there.
void exportFinalBoardImage(BoardWidget& board);
// Asks for a folder and writes every board's final image there, and the
// handout with a page per board.
void exportAllBoardImages(BoardWidget& board);

}  // namespace mirvane
