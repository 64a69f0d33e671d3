#include "app/recoveryquestion.h"

#include "model/journal/journalrecovery.h"

#include <QLocale>

namespace mirvane {

namespace {

// The program speaks English; its numbers are grouped the English way too.
QString grouped(int n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

}  // namespace

QString soundAmount(int frames)
{
    if (frames <= 0)
        return QStringLiteral("no sound");
    // Whole seconds and minutes, as a clock shows them: never more than there is.
    if (frames < 600)
        return QStringLiteral("%1 s of sound").arg(frames / 10);
    return QStringLiteral("%1 min of sound").arg(grouped(frames / 600));
}

QString drawingAmount(int actions)
{
    if (actions <= 0)
        return QStringLiteral("no drawing actions");
    return QStringLiteral("%1 drawing action%2").arg(grouped(actions), actions == 1 ? QString() : QStringLiteral("s"));
}

QString recoveryQuestion(const RecoverySummary& summary)
{
    QString text = QStringLiteral("Mirvane was closed while '%1' had unsaved changes: %2 and %3. Recover it?")
                       .arg(summary.title, soundAmount(summary.soundFrames), drawingAmount(summary.drawingActions));
    if (!summary.message.isEmpty())
        text += QStringLiteral("\n\n") + summary.message;
    text += QStringLiteral("\n\nNo deletes the recovery file.");
    return text;
}

}  // namespace mirvane
