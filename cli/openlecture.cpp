#include "cli/openlecture.h"

#include "cli/commands.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

namespace mirvane::cli {

bool openLecture(CScribbleDoc& doc, const QString& path, SoundReading sound)
{
    QString error;
    if (doc.onOpenDocument(path, &error, sound))
        return true;
    printError(error);
    return false;
}

bool loadSound(CScribbleDoc& doc)
{
    QString error;
    if (doc.loadSound(&error))
        return true;
    printError(error);
    return false;
}

bool hasBoard(const CScribbleDoc& doc, const QString& path, int board)
{
    if (board >= 0 && board < doc.boardCount)
        return true;
    printError(QStringLiteral("%1 has no board %2 (boards 0 to %3).")
                   .arg(shownName(path))
                   .arg(board)
                   .arg(doc.boardCount - 1));
    return false;
}

}  // namespace mirvane::cli
