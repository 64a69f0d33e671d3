#pragma once

#include <QProxyStyle>

namespace mirvane {

// The style the program was started with, its standard icons read when one
// is first drawn, not when a widget asks for it: the toolbars' and menu bar's
// overflow buttons and a board window's system menu ask at once, and the
// first such file read makes Qt load every image format plugin it has.
class DeferredIconStyle : public QProxyStyle {
public:
    explicit DeferredIconStyle(const QString& baseKey);

    QIcon standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const override;

    // Puts one over the application's style, once.
    static void install();
};

}  // namespace mirvane
