#include "export/exportjob.h"

#include "export/movietimeline.h"
#include "export/swfexportjob.h"
#include "export/video/videoexportjob.h"
#include "export/web/webexportjob.h"

#include <QFileInfo>

#include <array>

namespace mirvane {

namespace {

constexpr std::array FORMATS = {
    ExportFormatInfo{ExportFormat::Swf, "swf", "SWF", "Export as Flash Movie",
                     "Macromedia Flash Files (*.swf);;All Files (*.*)"},
    // One dialog offers both videos; the name chosen picks the format.
    ExportFormatInfo{ExportFormat::Mp4, "mp4", "MP4", "Export as Video",
                     "MP4 Video (*.mp4);;WebM Video (*.webm);;All Files (*.*)"},
    ExportFormatInfo{ExportFormat::WebM, "webm", "WebM", "Export as Video",
                     "WebM Video (*.webm);;MP4 Video (*.mp4);;All Files (*.*)"},
    ExportFormatInfo{ExportFormat::WebPage, "html", "web page", "Export as Web Page",
                     "Web Pages (*.html);;All Files (*.*)"},
};

}  // namespace

std::span<const ExportFormatInfo> exportFormats()
{
    return FORMATS;
}

const ExportFormatInfo& exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo& info : FORMATS)
        if (info.format == format)
            return info;
    return FORMATS.front();
}

std::optional<ExportFormat> exportFormatForOption(const QString& option)
{
    for (const ExportFormatInfo& info : FORMATS)
        if (option.compare(QLatin1String(info.option), Qt::CaseInsensitive) == 0)
            return info.format;
    return std::nullopt;
}

std::optional<ExportFormat> exportFormatForPath(const QString& path)
{
    return exportFormatForOption(QFileInfo(path).suffix());
}

ExportProgress progressOn(const MovieTimeline& timeline, int board, long long framesWritten, bool ended)
{
    ExportProgress p;
    p.boards = timeline.boards();
    p.board = board;
    p.frames = timeline.totalFrames();
    p.frame = ended ? p.frames : framesWritten;
    return p;
}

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
