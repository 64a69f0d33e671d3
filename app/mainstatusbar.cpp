#include "app/mainstatusbar.h"

#include "app/lockindicators.h"
#include "model/event.h"
#include "model/scribbledoc.h"
#include "view/statusline.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

#include <array>
#include <ctime>

namespace mirvane {

namespace {

QLabel* makePane(QWidget* parent, const char* name, const char* text)
{
    auto* pane = new QLabel(QCoreApplication::translate("MainStatusBar", text), parent);
    pane->setObjectName(QString::fromLatin1(name));
    return pane;
}

QString warningText(InputLevel::Show show)
{
    switch (show) {
    case InputLevel::Show::Silent:
        return QCoreApplication::translate("MainStatusBar", "Microphone silent");
    case InputLevel::Show::MicrophoneLost:
        return QCoreApplication::translate("MainStatusBar", "Microphone lost");
    case InputLevel::Show::SpeakerLost:
        return QCoreApplication::translate("MainStatusBar", "Speaker lost");
    default:
        return QCoreApplication::translate("MainStatusBar", "No microphone");
    }
}

bool isLockKey(int key)
{
    return key == Qt::Key_CapsLock || key == Qt::Key_NumLock || key == Qt::Key_ScrollLock;
}

// The current local time in the C library's locale format ("%x", "%X").
QString localTimeText(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return {};
    std::array<char, 128> text{};
    const std::size_t n = std::strftime(text.data(), text.size(), format, &local);
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(n));
}

}  // namespace

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent),
      statusText_(statusLine(0, 0, DOCSTATE_STOP, EVENTKIND_PEN, 0, 1)),
      statusPane_(makePane(this, "statusTextPane", "")),
      microphonePane_(new QStackedWidget(this)),
      microphoneBlank_(new QWidget(microphonePane_)),
      levelMeter_(new QProgressBar(microphonePane_)),
      microphoneWarning_(makePane(microphonePane_, "microphoneWarning", "")),
      recoveryPane_(makePane(this, "recoveryPane", "")),
      capsPane_(makePane(this, "capsPane", QT_TRANSLATE_NOOP("MainStatusBar", "CAP"))),
      numPane_(makePane(this, "numPane", QT_TRANSLATE_NOOP("MainStatusBar", "NUM"))),
      scrollPane_(makePane(this, "scrollPane", QT_TRANSLATE_NOOP("MainStatusBar", "SCRL"))),
      datePane_(makePane(this, "datePane", QT_TRANSLATE_NOOP("MainStatusBar", "Date"))),
      timePane_(makePane(this, "timePane", QT_TRANSLATE_NOOP("MainStatusBar", "Time"))),
      clock_(new QTimer(this))
{
    statusPane_->setText(statusText_);
    // A long line is clipped; its width must not set the window's minimum.
    statusPane_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A normal widget, so that a prompt (a temporary message) covers it and
    // clearing the prompt brings it back.
    addWidget(statusPane_, 1);

    microphonePane_->setObjectName(QStringLiteral("microphonePane"));
    levelMeter_->setObjectName(QStringLiteral("inputLevelMeter"));
    // Decibels below full scale: see InputLevel::decibels.
    levelMeter_->setRange(InputLevel::FLOOR_DB, 0);
    levelMeter_->setValue(InputLevel::FLOOR_DB);
    levelMeter_->setTextVisible(false);
    levelMeter_->setToolTip(
        QCoreApplication::translate("MainStatusBar", "Microphone level (peak, %1 to 0 dB)").arg(InputLevel::FLOOR_DB));
    // As tall as the text panes, so that the bar does not grow.
    levelMeter_->setMaximumHeight(QFontMetrics(font()).height());
    // Dark red and bold, by palette and font: a style sheet would put a style
    // of its own over these panes, made while the program starts.
    QFont bold = font();
    bold.setBold(true);
    QPalette warning = palette();
    warning.setColor(QPalette::WindowText, QColor(0xb0, 0x00, 0x00));
    for (QLabel* pane : {microphoneWarning_, recoveryPane_}) {
        pane->setFont(bold);
        pane->setPalette(warning);
    }
    for (QWidget* page : {microphoneBlank_, static_cast<QWidget*>(levelMeter_), static_cast<QWidget*>(microphoneWarning_)})
        microphonePane_->addWidget(page);
    // Wide enough for the longest warning, so that nothing moves when it shows.
    int widest = 90;
    for (InputLevel::Show show : {InputLevel::Show::NoMicrophone, InputLevel::Show::Silent,
                                  InputLevel::Show::MicrophoneLost, InputLevel::Show::SpeakerLost})
        widest = std::max(widest, QFontMetrics(bold).horizontalAdvance(warningText(show)) + 8);
    microphonePane_->setFixedWidth(widest);
    microphonePane_->setCurrentWidget(microphoneBlank_);
    // Beside the microphone, in its colours: both say that the work may not be kept.
    recoveryPane_->hide();
    addPermanentWidget(recoveryPane_);
    addPermanentWidget(microphonePane_);
    for (QLabel* pane : {capsPane_, numPane_, scrollPane_, datePane_, timePane_})
        addPermanentWidget(pane);

    // What each pane is, for a screen reader; the changing ones describe themselves with their text.
    statusPane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Status line"));
    statusPane_->setAccessibleDescription(statusText_);
    microphonePane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Microphone"));
    levelMeter_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Microphone level"));
    levelMeter_->setAccessibleDescription(levelMeter_->toolTip());
    microphoneWarning_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Microphone warning"));
    recoveryPane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Recovery file"));
    capsPane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Caps Lock"));
    capsPane_->setAccessibleDescription(
        QCoreApplication::translate("MainStatusBar", "Shown bright while Caps Lock is on"));
    numPane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Num Lock"));
    numPane_->setAccessibleDescription(
        QCoreApplication::translate("MainStatusBar", "Shown bright while Num Lock is on"));
    scrollPane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Scroll Lock"));
    scrollPane_->setAccessibleDescription(
        QCoreApplication::translate("MainStatusBar", "Shown bright while Scroll Lock is on"));
    datePane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Date"));
    timePane_->setAccessibleName(QCoreApplication::translate("MainStatusBar", "Time"));

    clock_->setObjectName(QStringLiteral("clockTimer"));
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &MainStatusBar::refreshPanes);
    clock_->start();
    // Lock keys change the indicators between two ticks.
    qApp->installEventFilter(this);

    refreshPanes();
}

void MainStatusBar::setStatusText(const QString& text)
{
    qsizetype length = qMin(text.size(), qsizetype{maxStatusTextLength});
    // Never keep half of a surrogate pair.
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    statusText_ = text.left(length);
    statusPane_->setText(statusText_);
    statusPane_->setAccessibleDescription(statusText_);
}

void MainStatusBar::menuAboutToShow()
{
    // Qt tells of no highlight of the menu's title before the popup opens;
    // a popup opening is that selection.
    menuSelection();
    if (savedWidth_ == -1 && menuActive_ == 1) {
        savedWidth_ = statusPane_->width();
        setPermanentPanesVisible(false);
    }
}

void MainStatusBar::menuClosed()
{
    if (savedWidth_ == -1) {
        menuActive_ = 1;
        return;
    }
    menuActive_ = 0;
    setPermanentPanesVisible(true);
    savedWidth_ = -1;
    showStatusTextPane();
}

void MainStatusBar::showInputLevel(AudioManager* audio)
{
    unfedRefreshes_ = 0;
    if (audio)
        inputLevel_.update(*audio);
    else
        inputLevel_.reset();
    showMicrophonePane();
}

void MainStatusBar::showRecoveryStatus(const QString& text)
{
    if (text == recoveryStatus_)
        return;
    recoveryStatus_ = text;
    // A reason may name a long path: the pane keeps to a width that leaves
    // the status line its room, and the tip has it whole.
    recoveryPane_->setText(QFontMetrics(recoveryPane_->font()).elidedText(text, Qt::ElideMiddle, 360));
    recoveryPane_->setToolTip(text);
    recoveryPane_->setAccessibleDescription(text);
    // Not while a menu's prompt has the whole bar: it shows when the menu closes.
    recoveryPane_->setVisible(!text.isEmpty() && !widened());
}

void MainStatusBar::showMicrophonePane()
{
    switch (inputLevel_.show()) {
    case InputLevel::Show::Nothing:
        microphonePane_->setCurrentWidget(microphoneBlank_);
        break;
    case InputLevel::Show::Level:
        levelMeter_->setValue(InputLevel::decibels(inputLevel_.peak()));
        microphonePane_->setCurrentWidget(levelMeter_);
        break;
    case InputLevel::Show::NoMicrophone:
    case InputLevel::Show::Silent:
    case InputLevel::Show::MicrophoneLost:
    case InputLevel::Show::SpeakerLost:
        microphoneWarning_->setText(warningText(inputLevel_.show()));
        microphoneWarning_->setAccessibleDescription(microphoneWarning_->text());
        microphonePane_->setCurrentWidget(microphoneWarning_);
        break;
    }
}

void MainStatusBar::refreshPanes()
{
    // Two refreshes without a tick: the heartbeat has stopped (one alone may
    // be a busy moment in which the clock came first).
    if (unfedRefreshes_ < 2 && ++unfedRefreshes_ == 2) {
        inputLevel_.reset();
        showMicrophonePane();
    }
    refreshIndicators();
    setFittedText(datePane_, localTimeText("%x"));
    setFittedText(timePane_, localTimeText("%X"));
    // An open menu keeps its prompt; anything else shown in the first pane
    // gives way to the status line within a second.
    if (!widened())
        showStatusTextPane();
}

bool MainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && isLockKey(static_cast<QKeyEvent*>(event)->key()))
        refreshIndicators();
    return QStatusBar::eventFilter(watched, event);
}

void MainStatusBar::refreshIndicators()
{
    const LockState state = currentLockState();
    // An unknown state shows greyed, like a lock that is off.
    capsPane_->setEnabled(state.known && state.caps);
    numPane_->setEnabled(state.known && state.num);
    scrollPane_->setEnabled(state.known && state.scroll);
}

void MainStatusBar::setFittedText(QLabel* pane, const QString& text)
{
    const int chrome = pane->width() - pane->contentsRect().width() + 2 * pane->margin();
    pane->setFixedWidth(QFontMetrics(font()).horizontalAdvance(text) + chrome);
    pane->setText(text);
    pane->setAccessibleDescription(text);
    pane->setEnabled(true);
}

void MainStatusBar::showStatusTextPane()
{
    statusPane_->setText(statusText_);
    if (!currentMessage().isEmpty())
        clearMessage();
}

void MainStatusBar::setPermanentPanesVisible(bool visible)
{
    microphonePane_->setVisible(visible);
    recoveryPane_->setVisible(visible && !recoveryStatus_.isEmpty());
    for (QLabel* pane : {capsPane_, numPane_, scrollPane_, datePane_, timePane_})
        pane->setVisible(visible);
}

}  // namespace mirvane
