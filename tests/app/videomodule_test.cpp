// What most runs never need comes into the desktop program when it is first
// needed: FFmpeg's libraries with the video module when the first video
// export starts, the sound systems' with the sound module when the first
// device is made, LAME with the first export of sound. A program just
// started, its board window painted, holds none of them, nor the SVG icon
// engine: its icons were drawn at build time.

#include "tests/app/scriptedprompts.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/documentmanager.h"
#include "app/lecturedocument.h"
#include "app/mainfrm.h"
#include "app/scribble.h"
#include "audio/wavebackend.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"

#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace mirvane;

namespace {

// The shared objects this process has mapped whose file name holds `name`.
QStringList mapped(const QString& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString file = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        if (line.contains('/') && QFileInfo(file).fileName().contains(name) && !files.contains(file))
            files.append(file);
    }
    return files;
}

// Loaded on demand, each by the file name of one of its libraries.
const char* const LAZY_LIBRARIES[] = {"libavcodec", "libavformat", "mirvane_video", "libpulse", "libasound",
                                      "libjack", "mirvane_sound", "libmp3lame", "libqsvgicon"};

}  // namespace

class VideoModuleTest : public QObject {
    Q_OBJECT

private slots:
    void eachLibraryIsMappedOnlyOnceFirstNeeded()
    {
        test::ScriptedPrompts prompts;
        QTemporaryDir dir;
        auto app = std::make_unique<CScribbleApp>();
        QVERIFY(app->initInstance({QStringLiteral("--no-splash")}));
        CMainFrame& main = *app->mainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const QList<QMdiSubWindow*> windows = main.mdiArea().subWindowList(QMdiArea::CreationOrder);
        QVERIFY(!windows.isEmpty());
        BoardWidget& board = static_cast<CChildFrame*>(windows.front())->board();
        QTRY_VERIFY(board.paints() > 0);
        for (const char* library : LAZY_LIBRARIES)
            QCOMPARE(mapped(QString::fromLatin1(library)), QStringList());

        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        board.setFocus();
        QTRY_VERIFY(board.hasFocus());
        const CScribbleDoc& doc = main.documents().active()->doc();

        // The web page's sound is MP3.
        prompts.saveAnswer = dir.filePath(QStringLiteral("lecture.html"));
        main.onCommand(CMD_EXPORT_WEB_PAGE);
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 60000);
        QCOMPARE(prompts.messages, QStringList());
        QVERIFY(QFileInfo(prompts.saveAnswer).size() > 0);
        QVERIFY(!mapped(QStringLiteral("libmp3lame")).isEmpty());
        QCOMPARE(mapped(QStringLiteral("libavcodec")), QStringList());
        QCOMPARE(mapped(QStringLiteral("libpulse")), QStringList());

        // A device of the sound server's: made, not yet opened, which needs no server.
        QVERIFY(waveBackendNamed("pulse").createOutput() != nullptr);
        QVERIFY(!mapped(QStringLiteral("mirvane_sound")).isEmpty());
        QVERIFY(!mapped(QStringLiteral("libpulse")).isEmpty());
        QCOMPARE(mapped(QStringLiteral("libavcodec")), QStringList());

        prompts.saveAnswer = dir.filePath(QStringLiteral("lecture.webm"));
        main.onCommand(CMD_EXPORT_VIDEO);
        QCOMPARE(doc.transportState, DOCSTATE_EXPORT);
        QVERIFY(!mapped(QStringLiteral("libavcodec")).isEmpty());
        QVERIFY(!mapped(QStringLiteral("mirvane_video")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(doc.transportState, DOCSTATE_STOP, 60000);
        QCOMPARE(prompts.messages, QStringList());
        QVERIFY(QFileInfo(prompts.saveAnswer).size() > 0);
    }
};

QTEST_MAIN(VideoModuleTest)
#include "videomodule_test.moc"
