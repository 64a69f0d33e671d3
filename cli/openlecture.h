#pragma once

#include "model/scribbledoc.h"

#include <QString>

namespace mirvane::cli {

// Loads path into doc; on failure prints why and returns false. Commands
// that never sound the lecture take only its lengths: a two-hour lecture's
// samples are 318 MB.
bool openLecture(CScribbleDoc& doc, const QString& path, SoundReading sound = SoundReading::Samples);
// The samples of a lecture opened for its lengths; prints why on failure.
bool loadSound(CScribbleDoc& doc);
// Whether the loaded lecture has that board; prints which it has when not.
bool hasBoard(const CScribbleDoc& doc, const QString& path, int board);

}  // namespace mirvane::cli
