#pragma once

// The document side of the movie export: walks the timeline measured at the
// start (timelinecursor.h), keeping its place in the document's export
// fields, and turns each frame's Events into calls on the animation module.
// Interface thread only.

#include <QString>

namespace mirvane {

class CScribbleDoc;

constexpr int EXPORT_SWF = 2;

// Set while exportStep runs, so that a step never runs inside another.
extern bool exportBusy;

// Measures every board and starts the movie. False, with a message for the user, when the movie would not fit the format (nothing started then).
bool startExport(CScribbleDoc& doc, const QString& path, int kind, QString* error);
void exportStep(CScribbleDoc& doc);   // one board frame; re-entry guarded by exportBusy
// After the last step: non-empty when the finished movie could not be written ("Could not write …").
QString takeExportError();
QString proposedExportName(const QString& documentPath);  // path without directory (last / or \) and last extension

}  // namespace mirvane
