#pragma once

// The application object: start-up, the command line, and the
// application-wide commands New, Open and About.

#include <QStringList>

#include <memory>

namespace mirvane {

class CMainFrame;

class CScribbleApp {
public:
    // What the command line asks for: a lecture to open (none: a new one),
    // and whether the splash shows.
    struct CommandLine {
        QString file;
        bool showSplash = true;
        bool help = false;     // --help, -h: the usage and the keys, then exit
        bool version = false;  // --version: the version, then exit
        QString unknownOption;  // the first option that means nothing here
    };
    // The arguments after the program's name. Qt's own options, with their
    // values, are passed over, so it reads the same before QApplication takes them.
    static CommandLine parseCommandLine(const QStringList& arguments);
    // What --help prints: the usage, the options and the keys.
    static QString usageText();
    static QString versionText();

    CScribbleApp();
    ~CScribbleApp();
    CScribbleApp(const CScribbleApp&) = delete;
    CScribbleApp& operator=(const CScribbleApp&) = delete;

    // Start-up. False when it failed: the program then ends.
    bool initInstance(const QStringList& arguments);
    CMainFrame* mainFrame() const { return main_.get(); }

    // New: closes the active lecture, then makes a new one if none is left open.
    void onFileNew();
    // Open: closes the active lecture, then asks for a file if none is left open.
    void onFileOpen();
    void onAppAbout();

private:
    std::unique_ptr<CMainFrame> main_;
};

}  // namespace mirvane
