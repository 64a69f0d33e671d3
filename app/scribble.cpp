#include "app/scribble.h"

#include "app/aboutdlg.h"
#include "app/commandtable.h"
#include "app/deferrediconstyle.h"
#include "app/documentmanager.h"
#include "app/keymap.h"
#include "app/mainfrm.h"
#include "app/splash.h"
#include "model/applicationname.h"
#include "model/journal/journalrecovery.h"

#include <QApplication>

#include <clocale>

namespace mirvane {

namespace {

// How many arguments from there on are one of Qt's own options, which
// QApplication takes when it starts: 0 when it is none, 2 when it takes the
// next argument as its value. Qt reads "--name" as "-name".
int qtOptionLength(const QStringList& arguments, qsizetype i)
{
    static const QStringList flags{"reverse", "widgetcount", "testability", "sync", "nograb", "dograb"};
    static const QStringList withValue{"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                       "display", "geometry", "title", "icon", "name", "visual", "style",
                                       "stylesheet", "qmljsdebugger"};
    static const QStringList joinedValue{"style=", "stylesheet=", "qmljsdebugger="};
    const QString& a = arguments.at(i);
    if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-") || a == QLatin1String("--"))
        return 0;
    const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
    if (flags.contains(name))
        return 1;
    if (withValue.contains(name) && i + 1 < arguments.size())
        return 2;
    for (const QString& prefix : joinedValue)
        if (name.startsWith(prefix))
            return 1;
    return 0;
}

}  // namespace

CScribbleApp::CommandLine CScribbleApp::parseCommandLine(const QStringList& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (const int qtTakes = optionsEnded ? 0 : qtOptionLength(arguments, i); qtTakes > 0) {
            i += qtTakes - 1;
        } else if (!optionsEnded && a == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && a == QLatin1String("--no-splash")) {
            line.showSplash = false;
        } else if (!optionsEnded && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            line.help = true;
        } else if (!optionsEnded && a == QLatin1String("--version")) {
            line.version = true;
        } else if (!optionsEnded && a.startsWith(QLatin1Char('-')) && line.unknownOption.isEmpty()) {
            line.unknownOption = a;
        } else if ((optionsEnded || !a.startsWith(QLatin1Char('-'))) && line.file.isEmpty()) {
            line.file = a;
        }
    }
    return line;
}

QString CScribbleApp::usageText()
{
    return QStringLiteral("usage: mirvane [--no-splash] [FILE.lec]\n"
                          "       mirvane --help | --version\n"
                          "\n"
                          "Records lectures: drawing on boards together with the microphone.\n"
                          "Opens FILE.lec, or a new lecture.\n"
                          "\n"
                          "  --no-splash  start without the splash screen\n"
                          "  --help       show this and exit\n"
                          "  --version    show the version and exit\n"
                          "\n"
                          "Keys on a board window:\n")
           + keyMapText();
}

QString CScribbleApp::versionText()
{
    return QStringLiteral("mirvane " MIRVANE_VERSION "\n");
}

CScribbleApp::CScribbleApp() = default;

CScribbleApp::~CScribbleApp() = default;

bool CScribbleApp::initInstance(const QStringList& arguments)
{
    // The date and time panes use the user's formats.
    std::setlocale(LC_ALL, "");
    const CommandLine line = parseCommandLine(arguments);
    CSplashWnd::enableSplashScreen(line.showSplash);
    QApplication::setApplicationName(APPLICATION_NAME);
    QApplication::setOrganizationName(APPLICATION_NAME);

    // Before the first widget, which would be polished again.
    DeferredIconStyle::install();
    main_ = std::make_unique<CMainFrame>();
    main_->setApplicationCommands([this](int id) {
        if (id == ID_FILE_NEW)
            onFileNew();
        else if (id == ID_FILE_OPEN)
            onFileOpen();
        else if (id == ID_APP_ABOUT)
            onAppAbout();
    });

    // What a program that ended without closing its lectures left behind
    // comes first; it takes the place of the empty lecture.
    const QStringList orphans = findOrphanJournals();
    int recovered = 0;
    if (!orphans.isEmpty()) {
        // The questions are asked over the program's window, not out of nowhere.
        main_->show();
        recovered = main_->documents().offerRecovery(orphans);
    }

    if (line.file.isEmpty()) {
        if (recovered == 0)
            onFileNew();
    } else if (!main_->documents().openDocument(line.file)) {
        return false;
    }

    main_->show();
    // The keyboard goes to the board window at once, also where no window
    // manager hands out the focus.
    main_->activateWindow();
    main_->repaint();
    return true;
}

void CScribbleApp::onFileNew()
{
    DocumentManager& docs = main_->documents();
    if (LectureDocument* active = docs.active())
        docs.close(*active);
    if (docs.count() == 0)
        docs.newDocument();
}

void CScribbleApp::onFileOpen()
{
    DocumentManager& docs = main_->documents();
    if (docs.count() == 0) {
        docs.openWithDialog();
        return;
    }
    if (LectureDocument* active = docs.active())
        docs.close(*active);
    if (docs.count() != 0)
        return;
    // From the message queue, as a command posted again.
    QMetaObject::invokeMethod(main_.get(), [frame = main_.get()] { frame->onCommand(ID_FILE_OPEN); },
                              Qt::QueuedConnection);
}

void CScribbleApp::onAppAbout()
{
    CAboutDlg::showModal(main_.get());
}

}  // namespace mirvane
