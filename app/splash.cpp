#include "app/splash.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

namespace mirvane {

namespace {

bool g_enabled = false;
CSplashWnd* g_splash = nullptr;

// Drawn at the picture's own size, in device pixels of the screen it will
// stand on, so it is sharp on high-density screens too.
QPixmap loadPicture(const QString& path, qreal devicePixelRatio)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return QPixmap();
    const QSize size = renderer.defaultSize();
    QPixmap picture(size * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return picture;
}

bool isPress(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    default:
        return false;
    }
}

}  // namespace

void CSplashWnd::enableSplashScreen(bool enable)
{
    g_enabled = enable;
}

void CSplashWnd::showSplashScreen(QWidget* mainWindow, const QString& picturePath)
{
    if (!g_enabled || g_splash)
        return;
    const QScreen* screen = mainWindow ? mainWindow->screen() : QGuiApplication::primaryScreen();
    const QPixmap picture = loadPicture(picturePath, screen ? screen->devicePixelRatio() : 1.0);
    if (picture.isNull())
        return;
    g_splash = new CSplashWnd(mainWindow, picture);
    g_splash->show();
}

bool CSplashWnd::isShown()
{
    return g_splash != nullptr;
}

CSplashWnd* CSplashWnd::splashWindow()
{
    return g_splash;
}

CSplashWnd::CSplashWnd(QWidget* mainWindow, const QPixmap& picture)
    : QWidget(mainWindow, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(picture)
{
    setFixedSize(picture_.deviceIndependentSize().toSize());
    setCursor(Qt::ArrowCursor);
    centre();
    qApp->installEventFilter(this);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CSplashWnd::hideSplashScreen);
    timer_.start(HIDE_AFTER_MS);
}

CSplashWnd::~CSplashWnd()
{
    // The main window takes the splash with it when it goes first.
    if (g_splash == this) {
        qApp->removeEventFilter(this);
        g_splash = nullptr;
    }
}

void CSplashWnd::centre()
{
    // Over the main window once it is up; at start-up it is not yet visible,
    // so over the screen's free area.
    QWidget* owner = parentWidget();
    QRect area;
    if (owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (const QScreen* s = owner ? owner->screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

void CSplashWnd::hideSplashScreen()
{
    if (g_splash != this)
        return;
    qApp->removeEventFilter(this);
    g_splash = nullptr;
    timer_.stop();
    hide();
    deleteLater();
    if (QWidget* owner = parentWidget())
        owner->repaint();
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    // A key first asks whether it is a shortcut; refusing that keeps menu
    // accelerators from firing, and the press that follows hides us.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (isPress(event->type())) {
        hideSplashScreen();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

}  // namespace mirvane
