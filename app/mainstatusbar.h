#pragma once

// The main window's status bar: the status line in the first pane, then the
// recovery pane (only while the journal is off), the microphone pane, the
// CAP, NUM and SCRL indicators and the date and time, kept up to date once a
// second. While a menu is open its prompts get the whole width of the bar.

#include "audio/inputlevel.h"

#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTimer;

namespace mirvane {

class AudioManager;

class MainStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // Room of the status line; longer text is cut.
    static constexpr int maxStatusTextLength = 1023;

    explicit MainStatusBar(QWidget* parent = nullptr);

    // Shown in the first pane at once, unless a prompt covers the pane for
    // the moment: then it appears when the prompt goes.
    void setStatusText(const QString& text);
    QString statusText() const { return statusText_; }

    // To be called from every top-level menu's aboutToShow and aboutToHide,
    // and on every item highlighted in a menu.
    void menuAboutToShow();
    void menuClosed();
    void menuSelection() { menuActive_ = 1; }

    // Once per heartbeat tick, with the store of the lecture whose tick just
    // ran (null: none): the input level while recording, or the warning.
    void showInputLevel(AudioManager* audio);
    // The focused lecture's journal trouble ("Recovery off: ..."), or empty,
    // which hides the pane.
    void showRecoveryStatus(const QString& text);
    QString recoveryStatus() const { return recoveryStatus_; }

    bool widened() const { return savedWidth_ != -1; }
    int menuActive() const { return menuActive_; }

    // What the one-second timer does: indicators, date and time, and the
    // status line back in the first pane unless a menu is open.
    void refreshPanes();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIndicators();
    void setFittedText(QLabel* pane, const QString& text);
    void showStatusTextPane();
    void setPermanentPanesVisible(bool visible);
    void showMicrophonePane();

    QString statusText_;
    QString recoveryStatus_;
    QLabel* statusPane_;
    QStackedWidget* microphonePane_;
    QWidget* microphoneBlank_;
    QProgressBar* levelMeter_;
    QLabel* microphoneWarning_;
    QLabel* recoveryPane_;
    QLabel* capsPane_;
    QLabel* numPane_;
    QLabel* scrollPane_;
    QLabel* datePane_;
    QLabel* timePane_;
    QTimer* clock_;
    // The first pane's width while a menu has widened it; -1 when nothing is saved.
    int savedWidth_ = -1;
    // 1 after a menu selection, 0 once the first pane is restored.
    int menuActive_ = 0;
    InputLevel inputLevel_;
    // Clock refreshes since the heartbeat last fed the microphone pane; the
    // heartbeat stops when the last lecture closes, and the pane must not
    // keep a recording's level then.
    int unfedRefreshes_ = 0;
};

}  // namespace mirvane
