#include "export/exportjob.h"

#include "export/movietimeline.h"

#include <QFileInfo>

#include <array>

namespace mirvane {

namespace {

// The program translates the dialog's words and the progress line's name where it shows them.
// clang-format off
constexpr std::array FORMATS = {
    ExportFormatInfo{ExportFormat::Swf, "swf", "SWF", QT_TRANSLATE_NOOP("ExportFormat", "Export as Flash Movie"),
                     QT_TRANSLATE_NOOP("ExportFormat", "Macromedia Flash Files (*.swf);;All Files (*.*)")},
    // One dialog offers both videos; the name chosen picks the format.
    ExportFormatInfo{ExportFormat::Mp4, "mp4", "MP4", QT_TRANSLATE_NOOP("ExportFormat", "Export as Video"),
                     QT_TRANSLATE_NOOP("ExportFormat", "MP4 Video (*.mp4);;WebM Video (*.webm);;All Files (*.*)")},
    ExportFormatInfo{ExportFormat::WebM, "webm", "WebM", QT_TRANSLATE_NOOP("ExportFormat", "Export as Video"),
                     QT_TRANSLATE_NOOP("ExportFormat", "WebM Video (*.webm);;MP4 Video (*.mp4);;All Files (*.*)")},
    ExportFormatInfo{ExportFormat::WebPage, "html", QT_TRANSLATE_NOOP("ExportFormat", "web page"), QT_TRANSLATE_NOOP("ExportFormat", "Export as Web Page"),
                     QT_TRANSLATE_NOOP("ExportFormat", "Web Pages (*.html);;All Files (*.*)")},
};
// clang-format on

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

}  // namespace mirvane
