#pragma once

#include <QString>

namespace mirvane {
class CScribbleDoc;
}

namespace mirvane::cli {

// Loads path into doc; on failure prints why and returns false.
bool openLecture(CScribbleDoc& doc, const QString& path);
// Whether the loaded lecture has that board; prints which it has when not.
bool hasBoard(const CScribbleDoc& doc, const QString& path, int board);

}  // namespace mirvane::cli
