#include "app/deferrediconstyle.h"
#include "app/toolbaricons.h"
#include "model/palette.h"
#include "view/commandids.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolButton>
#include <QTest>

#include <array>
#include <memory>
#include <vector>

using namespace mirvane;

namespace {

// The toolbar's buttons from left to right.
constexpr std::array<int, 29> TOOLBAR = {
    57600, 57601, 57603,
    CMD_TO_BEGINNING, CMD_REALLY_FAST_BACKWARD, CMD_FAST_BACKWARD, CMD_STOP, CMD_RECORD, CMD_PLAY,
    CMD_FAST_FORWARD, CMD_REALLY_FAST_FORWARD, CMD_TO_END,
    CMD_COLOR_BLACK, CMD_COLOR_RED, CMD_COLOR_GREEN, CMD_COLOR_BLUE, CMD_COLOR_GREY, CMD_COLOR_BROWN,
    CMD_COLOR_PURPLE, CMD_COLOR_CYAN, CMD_COLOR_YELLOW,
    CMD_PEN, CMD_THICK_PEN, CMD_LINE_SEGMENT, CMD_CIRCLE, CMD_GRID, CMD_ERASE_RECTANGLE, CMD_POINTER,
    CMD_CANCEL_PENDING};

QImage render(const QIcon& icon, QSize size)
{
    return icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Qt's image format plugins mapped into this process.
QStringList imagePluginsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no /proc/self/maps)")};
    QStringList loaded;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (const qsizetype at = line.indexOf("/imageformats/"); at >= 0)
            if (const QString name = QString::fromLocal8Bit(line.mid(at + 14)); !loaded.contains(name))
                loaded.append(name);
    return loaded;
}

int visiblePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    // Before anything else here asks for a picture: asking the plugins what a
    // file holds would load them all, with what they link, at start-up.
    void ourPicturesNeedNoImagePlugin()
    {
        QVERIFY2(imagePluginsLoaded().isEmpty(), qPrintable(imagePluginsLoaded().join(QLatin1Char(' '))));
        QList<QIcon> icons{applicationIcon(), lectureIcon()};
        for (int id : TOOLBAR)
            icons.append(toolbarIcon(id));
        for (const QIcon& icon : icons)
            for (QSize size : {QSize(16, 15), QSize(16, 16), QSize(48, 48), QSize(300, 300)})
                QVERIFY(visiblePixels(render(icon, size)) > 0);
        QVERIFY2(imagePluginsLoaded().isEmpty(), qPrintable(imagePluginsLoaded().join(QLatin1Char(' '))));
    }

    void everyButtonHasAPicture_data()
    {
        QTest::addColumn<int>("commandId");
        QTest::addColumn<QSize>("size");
        for (int id : TOOLBAR) {
            QTest::addRow("%d at 16x15", id) << id << QSize(16, 15);
            QTest::addRow("%d at 32x30", id) << id << QSize(32, 30);
        }
    }

    void everyButtonHasAPicture()
    {
        QFETCH(int, commandId);
        QFETCH(QSize, size);
        const QIcon icon = toolbarIcon(commandId);
        QVERIFY(!icon.isNull());
        const QImage image = render(icon, size);
        QCOMPARE(image.size(), size);
        // Drawn, and not a solid block either.
        const int visible = visiblePixels(image);
        QVERIFY2(visible >= size.width() * size.height() / 10, qPrintable(QString::number(visible)));
        QVERIFY(image.pixel(0, 0) != image.pixel(size.width() / 2, size.height() / 2));
    }

    void picturesDifferFromEachOther()
    {
        std::vector<QImage> images;
        for (int id : TOOLBAR)
            images.push_back(render(toolbarIcon(id), QSize(16, 15)));
        for (std::size_t i = 0; i < images.size(); ++i)
            for (std::size_t j = i + 1; j < images.size(); ++j)
                QVERIFY2(images[i] != images[j], qPrintable(QStringLiteral("%1, %2").arg(TOOLBAR[i]).arg(TOOLBAR[j])));
    }

    // A swatch is the colour the board draws with.
    void swatchesShowThePaletteColours()
    {
        for (int color = 1; color <= 9; ++color) {
            const QImage image = render(toolbarIcon(CMD_COLOR_BLACK + color - 1), QSize(16, 15));
            const std::uint32_t bgr = PALETTE[static_cast<std::size_t>(color)];
            QCOMPARE(QColor(image.pixel(8, 7)), QColor(redOf(bgr), greenOf(bgr), blueOf(bgr)));
        }
    }

    void commandsWithoutAButtonHaveNoPicture()
    {
        for (int id : {0, -1, 57602, 57604, 57665, CMD_KILL, CMD_UNDO, CMD_EXPORT_SWF, CMD_TOGGLE_ZOOM})
            QVERIFY2(toolbarIcon(id).isNull(), qPrintable(QString::number(id)));
    }

    void windowIconsAreDrawn()
    {
        for (const QIcon& icon : {applicationIcon(), lectureIcon()}) {
            QVERIFY(!icon.isNull());
            QVERIFY(visiblePixels(render(icon, QSize(32, 32))) > 32 * 32 / 4);
        }
    }

    // The style's icons read when drawn are the style's own, pixel for pixel,
    // at every size and state asked, for a widget as without one.
    void deferredStandardIconsAreTheStylesOwn()
    {
        const QString key = QStringLiteral("Fusion");
        DeferredIconStyle deferred(key);
        const std::unique_ptr<QStyle> plain(QStyleFactory::create(key));
        QVERIFY(plain);
        QToolButton widget;
        QStyleOption option;
        option.initFrom(&widget);
        for (QStyle::StandardPixmap pixmap : {QStyle::SP_TitleBarMenuButton, QStyle::SP_TitleBarCloseButton,
                                              QStyle::SP_TitleBarNormalButton, QStyle::SP_ToolBarHorizontalExtensionButton,
                                              QStyle::SP_DialogOkButton, QStyle::SP_MessageBoxWarning}) {
            for (bool forWidget : {false, true}) {
                const QIcon late = deferred.standardIcon(pixmap, forWidget ? &option : nullptr, forWidget ? &widget : nullptr);
                const QIcon own = plain->standardIcon(pixmap, forWidget ? &option : nullptr, forWidget ? &widget : nullptr);
                const QString what = QStringLiteral("pixmap %1, widget %2").arg(int(pixmap)).arg(forWidget);
                QCOMPARE(late.isNull(), own.isNull());
                QCOMPARE(late.availableSizes(), own.availableSizes());
                for (int size : {10, 16, 32, 48})
                    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
                        QVERIFY2(late.pixmap(QSize(size, size), mode).toImage() == own.pixmap(QSize(size, size), mode).toImage(),
                                 qPrintable(QStringLiteral("%1, size %2, mode %3").arg(what).arg(size).arg(int(mode))));
            }
        }
    }

    // One asked for a widget that has gone since is not drawn for it.
    void deferredIconOfAWidgetGoneIsNull()
    {
        DeferredIconStyle deferred(QStringLiteral("Fusion"));
        auto* widget = new QToolButton;
        const QIcon icon = deferred.standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, widget);
        delete widget;
        QVERIFY(icon.isNull());
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"
