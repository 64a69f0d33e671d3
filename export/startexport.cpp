#include "export/startexport.h"

#include "export/swfexportjob.h"
#include "export/video/videoexportjob.h"
#include "export/web/webexportjob.h"

namespace mirvane {

std::unique_ptr<ExportJob> startExportJob(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                          const ExportOptions& options, QString* error)
{
    switch (format) {
    case ExportFormat::Swf:
        return startSwfExport(doc, path, options.jobs, error);
    case ExportFormat::Mp4:
    case ExportFormat::WebM:
        return startVideoExport(doc, path, format, options, error);
    case ExportFormat::WebPage:
        return startWebPageExport(doc, path, options.jobs, error);
    }
    return nullptr;
}

}  // namespace mirvane
