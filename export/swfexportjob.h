#pragma once

// The Flash movie as an export job: the driver's walk over the boards,
// writing through the process-wide animation module.

#include "export/exportjob.h"

namespace mirvane {

std::unique_ptr<ExportJob> startSwfExport(CScribbleDoc& doc, const QString& path, QString* error);

}  // namespace mirvane
