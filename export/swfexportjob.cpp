#include "export/swfexportjob.h"

#include "export/animation.h"
#include "export/exportdriver.h"
#include "export/movietimeline.h"
#include "model/scribbledoc.h"

namespace mirvane {

namespace {

class SwfExportJob final : public ExportJob {
public:
    SwfExportJob(CScribbleDoc& doc, MovieTimeline timeline) : doc_(doc), timeline_(std::move(timeline)) {}

    ~SwfExportJob() override
    {
        if (animation::_anim_active)
            animation::anim_cancel();
    }

    bool step() override
    {
        if (!animation::_anim_active)
            return false;
        exportStep(doc_);
        return animation::_anim_active;
    }

    void cancel() override
    {
        if (animation::_anim_active)
            animation::anim_cancel();
    }

    QString takeError() override { return takeExportError(); }

    ExportProgress progress() const override
    {
        return progressOn(timeline_, doc_.exportBoard, animation::_anim_frame, !animation::_anim_active);
    }

    ExportFormat format() const override { return ExportFormat::Swf; }

private:
    CScribbleDoc& doc_;
    MovieTimeline timeline_;
};

}  // namespace

std::unique_ptr<ExportJob> startSwfExport(CScribbleDoc& doc, const QString& path, int jobs, QString* error)
{
    // The movie being built is process-wide: one at a time.
    if (animation::_anim_active) {
        if (error)
            error->clear();
        return nullptr;
    }
    MovieTimeline timeline = movieTimeline(doc);
    animation::_anim_jobs = jobs;
    if (!startExport(doc, path, EXPORT_SWF, error))
        return nullptr;
    return std::make_unique<SwfExportJob>(doc, std::move(timeline));
}

}  // namespace mirvane
