#include "export/video/videomodule.h"

#include "export/video/videoexportjob.h"

extern "C" __attribute__((visibility("default"))) mirvane::ExportJob*
mirvaneStartVideoExport(mirvane::CScribbleDoc& doc, const QString& path, mirvane::ExportFormat format,
                        const mirvane::ExportOptions& options, QString* error)
{
    return mirvane::startVideoExport(doc, path, format, options, error).release();
}

// The entry is checked against the type its callers cast it to.
[[maybe_unused]] static constexpr mirvane::StartVideoExportFunction kEntryType = &mirvaneStartVideoExport;
