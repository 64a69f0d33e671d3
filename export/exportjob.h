#pragma once

// One export of a lecture to a file, run in slices: the desktop program gives
// it a slice per heartbeat (Escape cancels), the command line runs it to the
// end. Every format walks the boards the same way (timelinecursor.h).
// Interface thread only.

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <span>

namespace mirvane {

class CScribbleDoc;
class MovieTimeline;

enum class ExportFormat { Swf, Mp4, WebM, WebPage };

struct ExportFormatInfo {
    ExportFormat format;
    const char* option;     // --format value, also the file name's extension
    const char* shortName;  // in the progress line: "Exporting to SWF: ..."
    const char* dialogTitle;
    const char* filter;     // the save dialog's filter
};

// The formats, the one every export dialog proposes first.
std::span<const ExportFormatInfo> exportFormats();
const ExportFormatInfo& exportFormatInfo(ExportFormat format);
// By the file name's extension (case-insensitive) or by an option value.
std::optional<ExportFormat> exportFormatForPath(const QString& path);
std::optional<ExportFormat> exportFormatForOption(const QString& option);

struct ExportOptions {
    QSize videoSize{1280, 960};
    int jobs = 0;  // worker threads; 0: one per core we may use (usablecores.h)
};

struct ExportProgress {
    int board = 0;  // 0-based board being written
    int boards = 0;
    long long frame = 0;  // movie frames written
    long long frames = 0;
    int percent() const { return frames > 0 ? static_cast<int>(frame * 100 / frames) : 0; }
};

// Progress over the timeline: the frames written so far, all of them once ended.
ExportProgress progressOn(const MovieTimeline& timeline, int board, long long framesWritten, bool ended);

class ExportJob {
public:
    virtual ~ExportJob() = default;
    // Does one slice (about one movie frame). False once the job has ended:
    // the file is written, or takeError says why not.
    virtual bool step() = 0;
    // Ends the job unwritten: a file already at the path stays as it was.
    virtual void cancel() = 0;
    // After the job ended: why the file could not be written, else empty.
    virtual QString takeError() = 0;
    virtual ExportProgress progress() const = 0;
    virtual ExportFormat format() const = 0;
};

}  // namespace mirvane
