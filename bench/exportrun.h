#pragma once

// Runs one export to its end as the command line does, and stops the
// benchmark program with the reason if it fails: a failed export timed
// would only mislead.

#include "export/startexport.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace mirvane::bench {

inline void runExport(CScribbleDoc& doc, const QString& path, ExportFormat format, const ExportOptions& options)
{
    QString error;
    std::unique_ptr<ExportJob> job = startExportJob(doc, path, format, options, &error);
    if (job) {
        while (job->step()) {
        }
        error = job->takeError();
    }
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        std::exit(2);
    }
}

}  // namespace mirvane::bench
