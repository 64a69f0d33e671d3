#pragma once

#include <QString>

namespace mirvane::journal {

// Where the journals of open lectures live: the per-user data folder's
// "recovery". Tests point it elsewhere with QStandardPaths' test mode or
// XDG_DATA_HOME.
QString recoveryFolder();

// A fresh journal name in folder: process id, a per-process counter and a
// random part, so two running programs never pick the same file.
QString newJournalPath(const QString& folder);

// The lock beside a journal, held for as long as its program runs.
QString lockPathOf(const QString& journalPath);

// The file name ending of journals.
inline constexpr const char* JOURNAL_SUFFIX = ".journal";

}  // namespace mirvane::journal
