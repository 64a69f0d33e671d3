#pragma once

// The lecture as one web page: its Events and pictures packed for the
// player, its sound as one MP3 laid out on the boards' timeline. A step
// encodes one frame of sound; the last one writes the page.

#include "export/exportjob.h"

namespace mirvane {

std::unique_ptr<ExportJob> startWebPageExport(CScribbleDoc& doc, const QString& path, QString* error);

}  // namespace mirvane
