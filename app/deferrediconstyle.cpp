/*
 * Wraps the application's style so that a standard icon request returns at once with an icon that
 * only remembers what was asked. The first time that icon is painted, measured or tested for null,
 * its engine asks the base style and keeps the answer for later calls. Style and widget are held
 * by guarded pointers, since either may be destroyed in between.
 */
#include "app/deferrediconstyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>

#include <optional>

namespace mirvane {

namespace {

// The style's own icon, fetched the first time anything about it is asked.
class DeferredIconEngine : public QIconEngine {
public:
    DeferredIconEngine(const QStyle* style, QStyle::StandardPixmap pixmap, const QStyleOption* option,
                       const QWidget* widget)
        : style_(style), pixmap_(pixmap), widget_(widget), hasWidget_(widget != nullptr)
    {
        // Copied because the caller's option may be gone by the time the icon is fetched; only the
        // QStyleOption base part is kept.
        if (option)
            option_ = *option;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString iconName() override { return icon().name(); }
    QString key() const override { return QStringLiteral("mirvane-deferred"); }
    // A clone made before the fetch does its own later; one made afterwards carries the fetched
    // icon along.
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!fetched_) {
            // Set whatever the outcome, so a null icon is kept too and not asked for again.
            fetched_ = true;
            // Asked for a widget that has gone since: none is there to draw it.
            if (style_ && (!hasWidget_ || widget_))
                icon_ = style_->standardIcon(pixmap_, option_ ? &*option_ : nullptr, widget_);
        }
        return icon_;
    }

    QPointer<const QStyle> style_;
    QStyle::StandardPixmap pixmap_;
    std::optional<QStyleOption> option_;
    QPointer<const QWidget> widget_;
    // Tells "no widget was given" from "the widget was destroyed", as widget_ is null in both
    // cases.
    bool hasWidget_;
    bool fetched_ = false;
    QIcon icon_;
};

}  // namespace

DeferredIconStyle::DeferredIconStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

QIcon DeferredIconStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    // The engine gets the base style, not this one, whose answer would be another deferred icon,
    // and so on without end.
    return QIcon(new DeferredIconEngine(baseStyle(), pixmap, option, widget));
}

void DeferredIconStyle::install()
{
    QStyle* current = QApplication::style();
    if (!current || dynamic_cast<DeferredIconStyle*>(current))
        return;
    QApplication::setStyle(new DeferredIconStyle(current->name()));
}

}  // namespace mirvane
