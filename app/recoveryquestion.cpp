#include "app/recoveryquestion.h"

#include "model/journal/journalrecovery.h"

#include <QCoreApplication>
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
        return QCoreApplication::translate("RecoveryQuestion", "no sound");
    // Whole seconds and minutes, as a clock shows them: never more than there is.
    if (frames < 600)
        return QCoreApplication::translate("RecoveryQuestion", "%1 s of sound").arg(frames / 10);
    return QCoreApplication::translate("RecoveryQuestion", "%1 min of sound").arg(grouped(frames / 600));
}

QString drawingAmount(int actions)
{
    if (actions <= 0)
        return QCoreApplication::translate("RecoveryQuestion", "no drawing actions");
    if (actions == 1)
        return QCoreApplication::translate("RecoveryQuestion", "1 drawing action");
    return QCoreApplication::translate("RecoveryQuestion", "%1 drawing actions").arg(grouped(actions));
}

QString recoveryQuestion(const RecoverySummary& summary)
{
    QString text = QCoreApplication::translate(
                       "RecoveryQuestion", "Mirvane was closed while '%1' had unsaved changes: %2 and %3. Recover it?")
                       .arg(summary.title, soundAmount(summary.soundFrames), drawingAmount(summary.drawingActions));
    if (!summary.message.isEmpty())
        text += QStringLiteral("\n\n") + summary.message;
    text += QCoreApplication::translate("RecoveryQuestion", "\n\nNo deletes the recovery file.");
    return text;
}

}  // namespace mirvane
