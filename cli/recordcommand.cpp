#include "audio/audiomanager.h"
#include "audio/inputlevel.h"
#include "audio/waverecorder.h"
#include "cli/commands.h"
#include "cli/tickloop.h"
#include "model/applicationname.h"
#include "model/headlesshost.h"
#include "model/journal/lecturejournal.h"
#include "model/lecturefile.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <cstdio>

namespace mirvane::cli {

namespace {

// A lecture holds 7200 s of sound at most.
constexpr double MAX_SECONDS = LECTURE_CHUNK_CAPACITY / 10.0;

}  // namespace

int runRecord(const QStringList& args)
{
    QString path;
    double seconds = -1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--seconds")) {
            if (i + 1 == args.size())
                return usageError(QStringLiteral("--seconds needs a number"));
            bool ok = false;
            seconds = args[++i].toDouble(&ok);
            if (!ok || !(seconds >= 0 && seconds <= MAX_SECONDS))
                return usageError(QStringLiteral("--seconds takes a number from 0 to %1").arg(MAX_SECONDS));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("unknown option '%1'").arg(a));
        } else if (path.isEmpty()) {
            path = a;
        } else {
            return usageError(QStringLiteral("record takes one output file"));
        }
    }
    if (path.isEmpty())
        return usageError(QStringLiteral("record needs an output file"));
    if (seconds < 0)
        return usageError(QStringLiteral("record needs --seconds N"));

    // Before the first chunk: an hour must not go to a mistyped folder. The
    // save looks again, in case something changed meanwhile.
    if (const QString problem = saveTargetProblem(path); !problem.isEmpty()) {
        printError(couldNot(Failed::Save, path, problem + QStringLiteral("; nothing was recorded")));
        return EXIT_BAD_INPUT;
    }

    HeadlessHost host;
    CScribbleDoc doc(host, host);
    doc.onNewDocument();
    AudioManager& audio = *doc.audio;
    // A kill or a crash loses at most the last second: the journal goes
    // where the program looks for it at its next start.
    QCoreApplication::setOrganizationName(APPLICATION_NAME);
    QCoreApplication::setApplicationName(APPLICATION_NAME);
    // Named after the file it was to become, also when it comes back from the journal.
    doc.title = QFileInfo(path).fileName();
    LectureJournal journal(doc);
    bool toldJournalOff = false;
    auto tellJournalOff = [&] {
        if (!journal.isOn() && !toldJournalOff) {
            toldJournalOff = true;
            printError(journal.status() + QStringLiteral("; the recording goes on"));
        }
    };
    // As the R key does at the end of board 0.
    audio.setState(AUDIOSTATE_RECORD, audio.boardChunkCount());
    if (!audio.waveRecorder().isActive()) {
        audio.setState(AUDIOSTATE_STOP, 0);
        journal.discard();
        printError(QStringLiteral("No microphone: no sound device, the default input did not open"));
        return EXIT_BAD_INPUT;
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds));
    // Told once: a line for every change would bury the frame count of a long
    // recording, and whoever reads the warning checks the input anyway.
    InputLevel level;
    bool toldSilent = false;
    runTicks([&] {
        audio.serviceBuffers();
        journal.tick();
        tellJournalOff();
        level.update(audio);
        if (level.show() == InputLevel::Show::Silent && !toldSilent) {
            toldSilent = true;
            printError(QStringLiteral("Microphone silent: the input has delivered nothing but zeros for %1 s")
                           .arg(InputLevel::SILENT_CHUNKS / 10));
        }
        if (level.show() == InputLevel::Show::MicrophoneLost) {
            printError(QStringLiteral("Microphone lost: the input went away; the recording so far is kept"));
            return false;
        }
        return std::chrono::steady_clock::now() < end;
    });
    audio.setState(AUDIOSTATE_STOP, 0);
    // The chunks the stop delivered, on disk before the file is written.
    journal.tick();
    journal.waitUntilWritten();
    tellJournalOff();

    QString error;
    // A successful save starts the journal again on the file just written.
    if (!doc.onSaveDocument(path, &error)) {
        printError(error);
        if (journal.isOn())
            printError(QStringLiteral("The recording is kept in %1; 'mirvane-cli recover' makes a lecture of it")
                           .arg(QDir::toNativeSeparators(journal.filePath())));
        return EXIT_BAD_INPUT;
    }
    journal.discard();
    std::printf("%d frames\n", audio.boardChunkCount());
    return EXIT_OK;
}

}  // namespace mirvane::cli
