#pragma once

// The texts of the main window's first status pane.

#include <QString>

namespace mirvane {

// Play head and length in seconds and tenths, the transport's word and,
// while stopped or recording, the tool and colour: "12.3/45.6 stopped (thick pen, red)".
QString statusLine(int position, int length, int transportState, int mode, int series, int color);

// The export's progress: the board from 1, then seconds and tenths of the frame reached.
QString exportProgressLine(int exportBoard, int exportFrame, const char* format = "SWF");

}  // namespace mirvane
