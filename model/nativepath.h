#pragma once

// File names as the system has them: bytes, UTF-8 nearly always, but not
// always. Qt reads bytes that are not UTF-8 as U+FFFD and so cannot name such
// a file again. Here each byte that is not part of valid UTF-8 becomes one
// lone surrogate, U+DC80 + (byte - 0x80), which no valid name decodes to, and
// turns back into the same byte; any other name reads as Qt reads it. Files
// whose names may come from outside (the command line, a drop) are opened and
// saved through these bytes, never through QFile's own conversion.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class QFile;

namespace mirvane {

QString fileNameFromNative(QByteArrayView bytes);
QByteArray nativeFileName(const QString& name);

// The file that writing to name writes: symbolic links followed, a dangling
// one too, to the name the last one points at.
QByteArray linkTargetOf(const QByteArray& name);
// The folder part of a name, "." when it has none.
QByteArray folderOf(const QByteArray& name);

// Whether name is a folder, and what is there: 0 when nothing is.
bool isFolder(const QString& name);
bool exists(const QString& name);
// As mkdir -p: the folder and those above it that are missing; false with
// the system's reason.
bool makeFolders(const QString& name, QString* error);

// Opens a plain file without waiting on a pipe or waking a device, nor
// following a link unless asked; -1 with errno set otherwise (ENODEV stands
// for "not a plain file").
int openPlainFile(const QString& path, int flags, bool followLinks = false);

// Opens the plain file of that name unbuffered for reading (a pipe would
// wait for a writer, a device read forever); false with the reason.
bool openForReading(QFile& file, const QString& path, QString* error);

}  // namespace mirvane
