#include "app/toolbaricons.h"

#include "app/commandtable.h"
#include "view/commandids.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

#include <array>

namespace mirvane {

namespace {

struct ToolbarPicture {
    int commandId;
    const char* name;  // resources/toolbar/<name>.svg, drawn as :/toolbar/<name>-<size>.rgba
};

constexpr std::array<ToolbarPicture, 29> PICTURES = {{
    {ID_FILE_NEW, "new"},
    {ID_FILE_OPEN, "open"},
    {ID_FILE_SAVE, "save"},
    {CMD_TO_BEGINNING, "to_beginning"},
    {CMD_REALLY_FAST_BACKWARD, "really_fast_backward"},
    {CMD_FAST_BACKWARD, "fast_backward"},
    {CMD_STOP, "stop"},
    {CMD_RECORD, "record"},
    {CMD_PLAY, "play"},
    {CMD_FAST_FORWARD, "fast_forward"},
    {CMD_REALLY_FAST_FORWARD, "really_fast_forward"},
    {CMD_TO_END, "to_end"},
    {CMD_COLOR_BLACK, "black"},
    {CMD_COLOR_RED, "red"},
    {CMD_COLOR_GREEN, "green"},
    {CMD_COLOR_BLUE, "blue"},
    {CMD_COLOR_GREY, "grey"},
    {CMD_COLOR_BROWN, "brown"},
    {CMD_COLOR_PURPLE, "purple"},
    {CMD_COLOR_CYAN, "cyan"},
    {CMD_COLOR_YELLOW, "yellow"},
    {CMD_PEN, "pen"},
    {CMD_THICK_PEN, "thick_pen"},
    {CMD_LINE_SEGMENT, "line_segment"},
    {CMD_CIRCLE, "circle"},
    {CMD_GRID, "grid"},
    {CMD_ERASE_RECTANGLE, "erase_rectangle"},
    {CMD_POINTER, "pointer"},
    {CMD_CANCEL_PENDING, "cancel_pending"},
}};

// A picture the build drew from its SVG at a list of sizes (app/CMakeLists.txt,
// iconrender.cpp), shown as the SVG icon engine shows it: at the size asked
// for, proportions kept, the style's look for a disabled or selected button
// laid on. A file is read when its size is first shown, the first time with
// the picture itself, so that start-up reads only the few shown at once; it
// holds the pixels themselves, so that nothing is decoded, and no reader asks
// every image format plugin what the file may be.
class DrawnIconEngine : public QIconEngine {
public:
    DrawnIconEngine(const QString& stem, const char* sizes) : stem_(stem)
    {
        for (const QString& size : QString::fromLatin1(sizes).split(QLatin1Char(','))) {
            const QStringList wh = size.split(QLatin1Char('x'));
            sizes_.append(QSize(wh.value(0).toInt(), wh.value(1).toInt()));
        }
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        return sizes_.front().scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize actual = actualSize(size, mode, state);
        if (actual.isEmpty())
            return QPixmap();
        const QString key = QStringLiteral("%1x%2/%3").arg(actual.width()).arg(actual.height()).arg(int(mode));
        if (const auto kept = shown_.constFind(key); kept != shown_.constEnd())
            return *kept;
        QPixmap picture = QPixmap::fromImage(drawing(actual));
        if (!picture.isNull()) {
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap styled = QApplication::style()->generatedIconPixmap(mode, picture, &option);
            if (!styled.isNull())
                picture = styled;
        }
        shown_.insert(key, picture);
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("mirvane-drawn"); }

private:
    // The file drawn at this size, else the nearest larger one (the largest
    // if none is) scaled to it.
    QImage drawing(QSize actual) const
    {
        const QSize* best = nullptr;
        for (const QSize& s : sizes_) {
            const QSize drawn = sizes_.front().scaled(s, Qt::KeepAspectRatio);
            const bool covers = drawn.width() >= actual.width() && drawn.height() >= actual.height();
            if (!best || (covers && (best->width() < actual.width() || s.width() < best->width())) ||
                (!covers && best->width() < actual.width() && s.width() > best->width()))
                best = &s;
        }
        const QImage image = drawn(QStringLiteral("%1-%2x%3.rgba").arg(stem_).arg(best->width()).arg(best->height()));
        if (image.isNull() || image.size() == actual)
            return image;
        return image.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // The picture in a file of the build's (see iconrender.cpp), in the
    // format a PNG of it would read as; null if the file holds none.
    static QImage drawn(const QString& path)
    {
        const QByteArray bytes = QResource(path).uncompressedData();
        if (bytes.size() < 4)
            return QImage();
        const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
        const int width = data[0] | data[1] << 8;
        const int height = data[2] | data[3] << 8;
        if (width == 0 || height == 0 || bytes.size() != 4 + qsizetype{width} * height * 4)
            return QImage();
        const QImage rows(data + 4, width, height, width * 4, QImage::Format_RGBA8888);
        return rows.convertToFormat(QImage::Format_ARGB32);
    }

    QString stem_;
    QList<QSize> sizes_;
    QHash<QString, QPixmap> shown_;
};

}  // namespace

QIcon toolbarIcon(int commandId)
{
    for (const ToolbarPicture& picture : PICTURES) {
        if (picture.commandId == commandId)
            return QIcon(new DrawnIconEngine(QStringLiteral(":/toolbar/") + QLatin1String(picture.name),
                                             MIRVANE_TOOLBAR_ICON_SIZES));
    }
    return QIcon();
}

QIcon applicationIcon()
{
    return QIcon(new DrawnIconEngine(QStringLiteral(":/mirvane"), MIRVANE_WINDOW_ICON_SIZES));
}

QIcon lectureIcon()
{
    return QIcon(new DrawnIconEngine(QStringLiteral(":/lecture"), MIRVANE_WINDOW_ICON_SIZES));
}

}  // namespace mirvane
