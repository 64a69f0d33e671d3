#pragma once

// The Flash movie as an export job: the driver's walk over the boards,
// writing through the process-wide animation module.

#include "export/exportjob.h"

namespace mirvane {

// jobs: threads encoding the sound, 0 for one per core we may use (usablecores.h).
std::unique_ptr<ExportJob> startSwfExport(CScribbleDoc& doc, const QString& path, int jobs, QString* error);

}  // namespace mirvane
