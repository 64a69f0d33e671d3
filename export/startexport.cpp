#include "export/startexport.h"

#include "export/mp3encoder.h"
#include "export/swfexportjob.h"
#include "export/video/videomodule.h"
#include "export/web/webexportjob.h"
#include "base/privatemodule.h"
#include "model/usermessage.h"

#include <QCoreApplication>

namespace mirvane {

namespace {

// FFmpeg's libraries come with the module, the first time a video is made.
std::unique_ptr<ExportJob> startVideoExport(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                            const ExportOptions& options, QString* error)
{
    static StartVideoExportFunction start = nullptr;
    if (!start) {
        QString reason;
        start = reinterpret_cast<StartVideoExportFunction>(
            privateModuleEntry(QStringLiteral("mirvane_video"), MIRVANE_VIDEO_ENTRY, &reason));
        if (!start) {
            *error =
                couldNot(Failed::Export, path,
                         QCoreApplication::translate("Export", "the video module cannot be loaded (%1)").arg(reason));
            return nullptr;
        }
    }
    return std::unique_ptr<ExportJob>(start(doc, path, format, options, error));
}

// The movie's and the web page's sound: LAME is loaded the first time either
// is made.
bool mp3EncoderLoads(QString* error)
{
    QString reason;
    if (Mp3Encoder::loadable(&reason))
        return true;
    *error = QCoreApplication::translate("Export", "Could not export the sound: the MP3 encoder cannot be loaded (%1)")
                 .arg(reason);
    return false;
}

}  // namespace

std::unique_ptr<ExportJob> startExportJob(CScribbleDoc& doc, const QString& path, ExportFormat format,
                                          const ExportOptions& options, QString* error)
{
    switch (format) {
    case ExportFormat::Swf:
        if (!mp3EncoderLoads(error))
            return nullptr;
        return startSwfExport(doc, path, options.jobs, error);
    case ExportFormat::Mp4:
    case ExportFormat::WebM:
        return startVideoExport(doc, path, format, options, error);
    case ExportFormat::WebPage:
        if (!mp3EncoderLoads(error))
            return nullptr;
        return startWebPageExport(doc, path, options.jobs, error);
    }
    return nullptr;
}

}  // namespace mirvane
