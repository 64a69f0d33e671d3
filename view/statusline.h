#pragma once

// The texts of the main window's first status pane.

#include <QString>

namespace mirvane {

// Play head and length in seconds and tenths, the transport's word and,
// while stopped or recording, the tool and colour: "12.3/45.6 stopped (thick pen, red)".
QString statusLine(int position, int length, int transportState, int mode, int series, int color);

struct ExportProgress;

// An export's progress, whatever it writes: "Exporting to SWF: 41%, board 3 of 6. ESC=Cancel".
QString exportProgressLine(const char* formatName, const ExportProgress& progress);

// New boards being made: "Importing slides, page 12 of 40.  ESC=Cancel.".
QString importProgressLine(int page, int pages);

}  // namespace mirvane
