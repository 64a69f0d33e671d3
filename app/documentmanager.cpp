#include "app/documentmanager.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/filedialogs.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/prompts.h"
#include "app/recoveryquestion.h"
#include "model/applicationname.h"
#include "model/journal/journallock.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/lecturejournal.h"
#include "model/journal/recoveryfolder.h"
#include "model/nativepath.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QRegularExpression>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

const char* const DocumentManager::FILE_FILTER = QT_TRANSLATE_NOOP("DocumentManager", "Mirvane Files (*.lec)");

namespace {

bool sameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    // Through the names' own bytes, which Qt's file functions lose where they are not UTF-8.
    struct stat sa {};
    struct stat sb {};
    if (::stat(nativeFileName(a).constData(), &sa) == 0 && ::stat(nativeFileName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// "talk.lec (recovered 2)": the second copy of one lecture that came back.
QString recoveredCopyTitle(const QString& title, int n)
{
    return QStringLiteral("%1 (recovered %2)").arg(title).arg(n);
}

// The file name Save As proposes for a lecture without a file: its title,
// with a recovered copy's mark before the extension.
QString proposedFileName(const QString& title)
{
    static const QRegularExpression copy(QStringLiteral("^(.*)\\.lec( \\(recovered \\d+\\))$"),
                                         QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = copy.match(title); m.hasMatch())
        return m.captured(1) + m.captured(2) + QStringLiteral(".lec");
    return title.endsWith(QLatin1String(".lec"), Qt::CaseInsensitive) ? title : title + QStringLiteral(".lec");
}

// A two-hour lecture takes a moment to read or write: the cursor says so.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The reader's and writer's messages name the file as they were given it; the
// lecturer is told its name, and one sentence ends with its full stop.
QString fileMessage(QString text, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    if (!path.isEmpty() && !name.isEmpty())
        text.replace(path, name);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')) && !text.endsWith(QLatin1Char('!'))
        && !text.endsWith(QLatin1Char('?')))
        text += QLatin1Char('.');
    return text;
}

}  // namespace

DocumentManager::DocumentManager(CMainFrame& main) : main_(main) {}

DocumentManager::~DocumentManager()
{
    // Windows before documents, newest first. A lecture that goes without
    // having been asked about (the program was told to end some other way
    // than closing its window) keeps its journal if it has unsaved changes.
    while (!documents_.empty()) {
        documents_.back()->destroyFrames();
        documents_.back()->doc().onCloseDocument();
        if (!documents_.back()->isModified())
            documents_.back()->discardJournal();
        documents_.pop_back();
    }
}

std::vector<LectureDocument*> DocumentManager::documents() const
{
    std::vector<LectureDocument*> list;
    for (const auto& d : documents_)
        list.push_back(d.get());
    return list;
}

LectureDocument* DocumentManager::active() const
{
    QMdiSubWindow* current = main_.mdiArea().currentSubWindow();
    if (!current)
        current = main_.mdiArea().activeSubWindow();
    if (auto* frame = dynamic_cast<CChildFrame*>(current))
        return &frame->lecture();
    return nullptr;
}

LectureDocument* DocumentManager::newDocument()
{
    documents_.push_back(std::make_unique<LectureDocument>(*this, main_, backend_));
    LectureDocument& lecture = *documents_.back();
    lecture.doc().onNewDocument();
    lecture.doc().title = QStringLiteral("Lecture%1").arg(++untitledCount_);
    lecture.setModified(false);
    lecture.startJournal();
    lecture.createBoardWindow();
    main_.lectureWindowsChanged();
    return &lecture;
}

LectureDocument* DocumentManager::openDocument(const QString& path)
{
    for (const auto& d : documents_) {
        if (sameFile(d->doc().path, path)) {
            if (CChildFrame* f = d->focusedFrame())
                main_.mdiArea().setActiveSubWindow(f);
            return d.get();
        }
    }
    auto lecture = std::make_unique<LectureDocument>(*this, main_, backend_);
    QString error;
    bool read = false;
    {
        BusyCursor busy;
        read = lecture->doc().onOpenDocument(path, &error);
    }
    if (!read) {
        prompts().error(&main_, fileMessage(error, path), APPLICATION_NAME);
        return nullptr;
    }
    lecture->setModified(false);
    lecture->startJournal();
    recent_.add(path);
    rememberDialogFolder(path);
    documents_.push_back(std::move(lecture));
    LectureDocument& opened = *documents_.back();
    opened.createBoardWindow();
    main_.lectureWindowsChanged();
    return &opened;
}

bool DocumentManager::openWithDialog()
{
    const LectureDocument* front = active();
    const QString path = askOpenFile(&main_, tr("Open"), front ? front->doc().path : QString(),
                                     tr(FILE_FILTER));
    if (path.isEmpty())
        return false;
    return openDocument(path) != nullptr;
}

LectureDocument* DocumentManager::openRecent(const QString& path)
{
    if (::access(nativeFileName(path).constData(), F_OK) != 0) {
        recent_.remove(path);
        main_.lectureWindowsChanged();
        prompts().error(&main_,
                        couldNot(Failed::Open, path, tr("it no longer exists, so it was taken off the recent files")),
                        APPLICATION_NAME);
        return nullptr;
    }
    return openDocument(path);
}

bool DocumentManager::save(LectureDocument& lecture)
{
    const QString& path = lecture.doc().path;
    if (path.isEmpty() || ::access(nativeFileName(path).constData(), W_OK) != 0)
        return saveAs(lecture);
    return saveTo(lecture, path);
}

bool DocumentManager::saveAs(LectureDocument& lecture)
{
    QString proposed = lecture.doc().path;
    // A recovered lecture whose file went keeps that file's name as its title.
    if (proposed.isEmpty())
        proposed = proposedFileName(lecture.doc().title);
    // Saving keeps a recording going, also while the file is being chosen.
    lecture.setTransportKept(true);
    const QString path = askSaveFile(&main_, tr("Save As"), lecture.doc().path, proposed,
                                     QStringLiteral("lec"), tr(FILE_FILTER));
    lecture.setTransportKept(false);
    if (path.isEmpty())
        return false;
    return saveTo(lecture, path);
}

bool DocumentManager::saveTo(LectureDocument& lecture, const QString& path)
{
    CScribbleDoc& doc = lecture.doc();
    // A recording goes on: the file takes the chunks there are when the sound
    // block begins, which the recorder's thread never touches again.
    QString error;
    bool saved = false;
    {
        BusyCursor busy;
        saved = doc.onSaveDocument(path, &error);
    }
    if (!saved) {
        prompts().error(&main_, fileMessage(error, path), APPLICATION_NAME);
        return false;
    }
    // Sound kept coming while the file was written, and keeps coming.
    if (doc.transportState == DOCSTATE_RECORD)
        lecture.setModified(true);
    recent_.add(path);
    rememberDialogFolder(path);
    lecture.refreshTitles();
    main_.lectureWindowsChanged();
    // Nothing else shows that the file was written.
    if (CChildFrame* frame = lecture.focusedFrame())
        frame->board().view().showStatusNote(savedMessage(path));
    return true;
}

bool DocumentManager::saveModified(LectureDocument& lecture)
{
    if (!lecture.isModified())
        return true;
    switch (prompts().askSaveChanges(&main_, tr("Save changes to %1?").arg(lecture.doc().title),
                                     APPLICATION_NAME)) {
    case Prompts::SaveAnswer::Save:
        return save(lecture);
    case Prompts::SaveAnswer::Discard:
        return true;
    case Prompts::SaveAnswer::Cancel:
        break;
    }
    return false;
}

bool DocumentManager::close(LectureDocument& lecture)
{
    if (!saveModified(lecture))
        return false;
    discard(lecture);
    return true;
}

bool DocumentManager::closeAll()
{
    for (LectureDocument* lecture : documents())
        if (!saveModified(*lecture))
            return false;
    while (!documents_.empty())
        discard(*documents_.back());
    return true;
}

void DocumentManager::lastWindowClosed(LectureDocument& lecture)
{
    // Later: the frame that went is still being destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, target = &lecture] {
            const auto it = std::find_if(documents_.begin(), documents_.end(),
                                         [target](const auto& d) { return d.get() == target; });
            if (it != documents_.end() && (*it)->frames().empty())
                discard(*target);
        },
        Qt::QueuedConnection);
}

void DocumentManager::discard(LectureDocument& lecture)
{
    const auto it = std::find_if(documents_.begin(), documents_.end(),
                                 [&](const auto& d) { return d.get() == &lecture; });
    if (it == documents_.end())
        return;
    std::unique_ptr<LectureDocument> going = std::move(*it);
    documents_.erase(it);
    // The heartbeat stops first: the windows going hand the keyboard to
    // another lecture, which takes the heartbeat then.
    going->doc().onCloseDocument();
    going->destroyFrames();
    // Saved or let go on purpose: there is nothing left to recover.
    going->discardJournal();
    going.reset();
    // Closing stops the heartbeat whichever lecture held it; a lecture whose
    // window got the keyboard earlier (its last window's close box) would
    // otherwise never tick again.
    if (LectureDocument* next = active())
        next->takeHeartbeatBack();
    main_.lectureWindowsChanged();
    // Nothing left to report on: the idle prompt, not the last lecture's line.
    if (documents_.empty())
        main_.setStatusText(tr("Ready"));
}

int DocumentManager::offerRecovery(const QStringList& journals)
{
    int opened = 0;
    for (const QString& journalPath : journals)
        opened += offerJournal(journalPath) ? 1 : 0;
    return opened;
}

bool DocumentManager::offerJournal(const QString& journalPath)
{
    // Held from here on, so that a second program starting meanwhile leaves
    // it alone; one that took it first has it.
    journal::JournalLock lock = journal::JournalLock::take(journalPath);
    if (!lock.held())
        return false;
    // Killed before it wrote its first byte: there never was anything in it.
    if (QFileInfo(journalPath).size() == 0) {
        deleteJournal(journalPath);
        return false;
    }
    auto lecture = std::make_unique<LectureDocument>(*this, main_, backend_);
    RecoverySummary summary;
    QString error;
    bool read = false;
    {
        BusyCursor busy;
        read = recoverJournal(journalPath, lecture->doc(), &summary, &error);
    }
    if (!read) {
        // Kept where it is no longer offered, in case it matters to someone.
        const QString aside = journalPath + QStringLiteral(".unreadable");
        QFile::remove(aside);
        const bool moved = QFile::rename(journalPath, aside);
        QFile::remove(journal::oldLockPathOf(journalPath));
        prompts().error(&main_,
                        tr("A recovery file could not be read: %1.\n%2")
                            .arg(error, moved ? tr("It was kept as %1.").arg(QDir::toNativeSeparators(aside))
                                              : tr("It stays at %1.").arg(QDir::toNativeSeparators(journalPath))),
                        APPLICATION_NAME);
        return false;
    }
    // Only the record of what it started from: the lecture is its file, or nothing.
    if (summary.records <= 1) {
        deleteJournal(journalPath);
        return false;
    }
    if (!prompts().askYesNoDefaultYes(&main_, recoveryQuestion(summary), APPLICATION_NAME)) {
        lecture.reset();
        deleteJournal(journalPath);
        return false;
    }
    setApartFromOpenCopies(lecture->doc());
    lecture->adoptJournal(journalPath, summary, std::move(lock));
    // Not saved: closing it asks, as before the program went.
    lecture->setModified(true);
    countUntitled(lecture->doc().title);
    documents_.push_back(std::move(lecture));
    LectureDocument& recovered = *documents_.back();
    recovered.createBoardWindow();
    main_.lectureWindowsChanged();
    return true;
}

void DocumentManager::setApartFromOpenCopies(CScribbleDoc& doc)
{
    auto taken = [this](const QString& title) {
        return std::any_of(documents_.begin(), documents_.end(),
                           [&](const auto& d) { return d->doc().title == title; });
    };
    if (taken(doc.title)) {
        const QString first = doc.title;
        int n = 2;
        while (taken(recoveredCopyTitle(first, n)))
            ++n;
        doc.title = recoveredCopyTitle(first, n);
    }
    // Another copy of the same lecture is open: a plain Save here would write
    // over that one's file without a word.
    if (std::any_of(documents_.begin(), documents_.end(),
                    [&](const auto& d) { return sameFile(d->doc().path, doc.path); }))
        doc.path.clear();
}

void DocumentManager::countUntitled(const QString& title)
{
    static const QRegularExpression untitled(QStringLiteral("^Lecture(\\d+)$"));
    const QRegularExpressionMatch m = untitled.match(title);
    if (m.hasMatch())
        untitledCount_ = std::max(untitledCount_, m.captured(1).toInt());
}

void DocumentManager::tickJournals()
{
    for (const auto& d : documents_)
        if (LectureJournal* journal = d->journal())
            journal->tick();
}

}  // namespace mirvane

