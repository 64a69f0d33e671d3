#pragma once

// Starts the export of a lecture in any format. It names every format's job,
// the video's among them, so it sits above all of them: the jobs themselves
// and the walk they share know nothing of one another.

#include "export/exportjob.h"

namespace mirvane {

// Measures the lecture and starts its export. Null, with the message for the
// user in *error, when it cannot be exported in that format; null with an
// empty *error when another export already holds what this one needs.
std::unique_ptr<ExportJob> startExportJob(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                          const ExportOptions& options, QString* error);

}  // namespace mirvane
