#pragma once

// The open lectures and the document commands: new, open, save, save as,
// close, and the "save changes?" question before a modified lecture goes.

#include "app/recentfiles.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace mirvane {

class CMainFrame;
class CScribbleDoc;
class LectureDocument;
class WaveBackend;

class DocumentManager : public QObject {
    Q_DECLARE_TR_FUNCTIONS(DocumentManager)

public:
    explicit DocumentManager(CMainFrame& main);
    ~DocumentManager() override;

    // The open lectures, oldest first.
    std::vector<LectureDocument*> documents() const;
    int count() const { return static_cast<int>(documents_.size()); }
    // The lecture of the active board window, or null.
    LectureDocument* active() const;

    // A new, empty lecture named "Lecture" with a running number, with its
    // first board window.
    LectureDocument* newDocument();
    // Opens the file, or shows its message and returns null. A lecture that
    // is open already is brought forward instead.
    LectureDocument* openDocument(const QString& path);
    // The open dialog, then the chosen file; false when cancelled or refused.
    bool openWithDialog();
    // A lecture of the recent-file list; one that no longer exists is taken
    // off the list, with a message that says so.
    LectureDocument* openRecent(const QString& path);
    // The file the lecture came from, or the save dialog when it has none.
    bool save(LectureDocument& lecture);
    bool saveAs(LectureDocument& lecture);
    // Before a modified lecture closes: save it, drop the changes, or cancel
    // (false). True at once when nothing changed.
    bool saveModified(LectureDocument& lecture);
    // Asks as above, then closes every window of the lecture.
    bool close(LectureDocument& lecture);
    // Every lecture, each asked about first; false when one was kept.
    bool closeAll();

    // The lecture's last board window closed through its close box.
    void lastWindowClosed(LectureDocument& lecture);

    // The lectures that journals hold for programs that ended without
    // closing them (findOrphanJournals): one question each, oldest first; Yes
    // opens the lecture modified with its journal carried on, No deletes the
    // journal. Returns how many lectures opened.
    int offerRecovery(const QStringList& journals);
    // Every heartbeat tick: each lecture's journal takes the sound and
    // drawing that came since the last, whichever lecture holds the heartbeat.
    void tickJournals();

    RecentFileList& recentFiles() { return recent_; }
    // The wave devices of lectures created from now on; null takes the process's.
    void setWaveBackend(WaveBackend* backend) { backend_ = backend; }

    static const char* const FILE_FILTER;

private:
    bool saveTo(LectureDocument& lecture, const QString& path);
    void discard(LectureDocument& lecture);
    // Rebuilds one journal's lecture and asks about it; true when it opened.
    bool offerJournal(const QString& journalPath);
    // A recovered lecture whose title an open one has already is named apart
    // ("(recovered 2)"), and gives up its file if an open one has that.
    void setApartFromOpenCopies(CScribbleDoc& doc);
    // New lectures are numbered past a recovered "LectureN".
    void countUntitled(const QString& title);

    CMainFrame& main_;
    std::vector<std::unique_ptr<LectureDocument>> documents_;
    RecentFileList recent_;
    WaveBackend* backend_ = nullptr;
    int untitledCount_ = 0;
};

}  // namespace mirvane
