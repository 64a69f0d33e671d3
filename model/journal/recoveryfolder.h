#pragma once

#include <QString>

namespace mirvane::journal {

// Where the journals of open lectures live: the per-user data folder's
// "recovery". Tests point it elsewhere with QStandardPaths' test mode or
// XDG_DATA_HOME.
QString recoveryFolder();

// Makes the folder and whatever above it is missing, readable by its owner
// only (journals hold whole lectures), and closes up one an earlier version
// left open to others. Empty when it is there; otherwise why not, with the
// system's reason.
QString makeRecoveryFolder(const QString& folder);

// A fresh journal name in folder: process id, a per-process counter and a
// random part, so two running programs never pick the same file.
QString newJournalPath(const QString& folder);

// The name a journal is made under, locked and then renamed into place, so
// that no one ever finds it under its own name unlocked.
QString unplacedPathOf(const QString& journalPath);

// The lock file earlier versions kept beside a journal; only ever removed.
QString oldLockPathOf(const QString& journalPath);

// The file name endings of journals, of journals not yet in place, and of
// earlier versions' locks.
inline constexpr const char* JOURNAL_SUFFIX = ".journal";
inline constexpr const char* UNPLACED_SUFFIX = ".new";
inline constexpr const char* OLD_LOCK_SUFFIX = ".lock";

}  // namespace mirvane::journal
