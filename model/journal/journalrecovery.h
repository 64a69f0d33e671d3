#pragma once

// Finding the journals of programs that are no longer running, and
// rebuilding a lecture from one: its base file if that is still the very
// file the journal started on, else an empty lecture, and then every record
// replayed through the document's own operations.

#include "model/scribbledoc.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>

namespace mirvane {

// Where a replay left its journal: what carrying the journal on needs.
struct JournalEnd {
    std::size_t bytes = 0;  // up to the end of the last record replayed
    QString title;          // the name the journal ends with
    QString path;
    // Per board number, the leading Events and frames the journal counts but
    // the rebuilt lecture lacks: the base's part when the base was not used.
    std::array<std::int32_t, MAX_BOARDS> missingEvents{};
    std::array<std::int32_t, MAX_BOARDS> missingFrames{};
};

struct RecoverySummary {
    QString title;
    QString basePath;        // the file the journal built on; empty for a new lecture
    bool baseUsed = false;   // the lecture was rebuilt on top of basePath
    // Why the base was not used or the journal was not replayed to its end;
    // empty when everything went in.
    QString message;
    int boards = 0;
    int soundFrames = 0;     // over all boards in use
    // End-of-action markers on all boards: one per completed stroke, shape,
    // picture or pointer gesture.
    int drawingActions = 0;
    int records = 0;         // journal records replayed, the first one included
    std::size_t validBytes = 0;
    std::size_t fileBytes = 0;
    JournalEnd end;

    double soundMinutes() const { return soundFrames / 600.0; }
};

// Journals in folder (default: the recovery folder) whose lock no running
// program holds, oldest first.
QStringList findOrphanJournals(const QString& folder = QString());

// Rebuilds the lecture of a journal into doc, a freshly constructed document
// without a journal of its own. On success doc is as after opening a file
// (board windows to be opened, every board at its end) and the summary says
// what came back. False with a reason when the file is not a readable
// journal; doc then stays as it was.
bool recoverJournal(const QString& journalPath, CScribbleDoc& doc, RecoverySummary* summary,
                    QString* error);
// The same from bytes in memory; useBase false never looks at the base file.
bool recoverJournalBytes(const char* data, std::size_t size, CScribbleDoc& doc, RecoverySummary* summary,
                         QString* error, bool useBase = true);

// Removes a journal and its lock, once its lecture was saved or let go.
bool deleteJournal(const QString& journalPath);

}  // namespace mirvane
