#pragma once

// The lecture as one web page: its Events and pictures packed for the
// player, its sound as one MP3 laid out on the boards' timeline. A step
// feeds one frame of sound to the stream, encoded on worker threads as the
// movie's is; the last one writes the page.

#include "export/exportjob.h"

namespace mirvane {

// jobs: threads encoding the sound, 0 for one per core we may use (usablecores.h).
std::unique_ptr<ExportJob> startWebPageExport(CScribbleDoc& doc, const QString& path, int jobs, QString* error);

}  // namespace mirvane
