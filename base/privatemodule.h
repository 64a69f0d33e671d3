#pragma once

// The program's own modules, which link what most runs never need (Poppler,
// FFmpeg, LAME, the sound systems) so that the programs start without it: loaded from lib/mirvane
// beside bin the first time one is used, and kept loaded for the rest of the
// run, since what they made points into them.

#include <QFunctionPointer>
#include <QString>

namespace mirvane {

// The entry of module `name` (its file name without the suffix), loading it
// on first use; null with *error set to why not when it cannot be loaded.
QFunctionPointer privateModuleEntry(const QString& name, const char* entry, QString* error);

}  // namespace mirvane
