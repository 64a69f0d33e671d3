#pragma once

// What the video module offers: the start of a video export, whose job runs
// through the ExportJob interface. The module alone links FFmpeg and is
// loaded when the first video export starts, so the programs start without
// FFmpeg's libraries and run without them until then.

#include "export/exportjob.h"

namespace mirvane {

// The module's one entry, by this name: startVideoExport (videoexportjob.h),
// the job handed over to the caller, who deletes it.
#define MIRVANE_VIDEO_ENTRY "mirvaneStartVideoExport"
using StartVideoExportFunction = ExportJob* (*)(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                                const ExportOptions& options, QString* error);

}  // namespace mirvane
