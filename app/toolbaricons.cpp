#include "app/toolbaricons.h"

#include "app/commandtable.h"
#include "view/commandids.h"

#include <QString>

#include <array>

namespace mirvane {

namespace {

struct ToolbarPicture {
    int commandId;
    const char* name;  // resources/toolbar/<name>.svg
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

}  // namespace

QIcon toolbarIcon(int commandId)
{
    for (const ToolbarPicture& picture : PICTURES) {
        if (picture.commandId == commandId)
            return QIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(picture.name)));
    }
    return QIcon();
}

QIcon applicationIcon()
{
    return QIcon(QStringLiteral(":/mirvane.svg"));
}

QIcon lectureIcon()
{
    return QIcon(QStringLiteral(":/lecture.svg"));
}

}  // namespace mirvane
