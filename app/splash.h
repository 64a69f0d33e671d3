#pragma once

// The start-up picture. It stands over the screen while the main window is
// built and goes after 750 ms or at the first key or mouse press anywhere in
// the program; that press is swallowed so it does nothing else.

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace mirvane {

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    static constexpr int HIDE_AFTER_MS = 750;

    // Whether showSplashScreen shows anything; off until enabled.
    static void enableSplashScreen(bool enable = true);

    // Shows the picture unless disabled or already showing. A picture that
    // does not load shows nothing and start-up carries on.
    static void showSplashScreen(QWidget* mainWindow, const QString& picturePath = QStringLiteral(":/splash.svg"));

    static bool isShown();
    static CSplashWnd* splashWindow();  // the window while shown, else null

    ~CSplashWnd() override;

    // Hides and destroys the window; another show makes a new one.
    void hideSplashScreen();

protected:
    // Installed on the application while the window exists.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    CSplashWnd(QWidget* mainWindow, const QPixmap& picture);
    void centre();

    QPixmap picture_;
    QTimer timer_;
};

}  // namespace mirvane
