#pragma once

// A lecture as a video: each board replayed frame by frame by the board
// painter, the same order and pauses as every export, its sound beside it.

#include "export/exportjob.h"

namespace mirvane {

std::unique_ptr<ExportJob> startVideoExport(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                            const ExportOptions& options, QString* error);

}  // namespace mirvane
