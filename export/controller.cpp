// The control strip under the board: board markers, the seek bar, the
// progress marker, and the stop and play buttons.

#include "export/animation.h"

#include "export/swf/swfbutton.h"
#include "export/swf/swfmovie.h"
#include "export/swf/swfshape.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

namespace mirvane::animation {

using namespace swf;

namespace {

constexpr int BAR_LEFT = 500;  // twips

int barWidth() { return _anim_width - 1600; }

std::string text(int n) { return std::to_string(n); }

// A standard shape of one outline, placed at its depth if it has one; returns its id.
std::uint16_t controlShape(int x, int y, int fill, std::initializer_list<std::pair<int, int>> edges,
                           std::optional<int> depth)
{
    shape_begin();
    SwfShape& s = *_anim_shape;
    SwfStyleChange c;
    c.hasFillStyle0 = true;
    c.fillStyle0 = fill;
    c.hasLineStyle = true;
    c.lineStyle = LINE_THIN(1);
    c.moveX = x;
    c.moveY = y;
    s.addStyleChange(c);
    for (const auto& [dx, dy] : edges)
        s.addStraightEdge(dx, dy);
    s.addEndShape();
    _anim_movie->add(s.tag());
    const std::uint16_t id = s.characterId();
    _anim_shape.reset();
    if (!depth)
        return id;
    SwfPlaceObject place;
    place.depth = static_cast<std::uint16_t>(*depth);
    place.characterId = id;
    _anim_movie->add(placeObject2Tag(place));
    return id;
}

// A button showing the shape in all four states that runs actions on a click.
void controlButton(std::uint16_t shapeId, const SwfActions& actions, int depth)
{
    SwfButton button(*_anim_movie, true);
    for (std::uint8_t state : {BUTTON_STATE_UP, BUTTON_STATE_OVER, BUTTON_STATE_DOWN, BUTTON_STATE_HIT_TEST})
        button.addRecord(state, shapeId, 1, SwfMatrix::identity());
    button.setCondAction(BUTTON_COND_OVER_DOWN_TO_OVER_UP, actions);
    _anim_movie->add(button.tag());
    SwfPlaceObject place;
    place.depth = static_cast<std::uint16_t>(depth);
    place.characterId = button.characterId();
    place.matrix = SwfMatrix::identity();
    place.ratio = 0;
    _anim_movie->add(placeObject2Tag(place));
}

SwfActions stopProgram()
{
    SwfActions a;
    a.push("stopped").push("1").setVariable().stop();
    return a;
}

SwfActions playProgram()
{
    SwfActions a;
    a.push("stopped").push("0").setVariable().play();
    return a;
}

SwfActions seekProgram()
{
    const int n = _anim_total;
    const std::string last = text(n - 1);
    SwfActions a;
    // targetframe = 1 + int(N * (mouse x - 25) / B), in pixels.
    a.push("targetframe").push("1").push(text(n)).push("_level0").push("20").getProperty();
    a.push(text(BAR_LEFT / 20)).subtract().multiply().push(text(barWidth() / 20)).divide().toInteger().add();
    a.setVariable();
    // At most the movie's last frame N - 1; the jump skips the pop and its push.
    a.push("targetframe").getVariable().push("targetframe").getVariable().push(last).less();
    a.ifJump(static_cast<std::int16_t>(last.size() + 6)).pop().push(last);
    a.gotoFrame2(false);
    a.push("stopped").getVariable().ifJump(1).play();
    return a;
}

}  // namespace

void controller_build()
{
    const int h = _anim_board_height;
    const int w = barWidth();
    const int boards = static_cast<int>(_anim_board_start.size());
    for (int i = 1; i < boards; ++i) {
        const int start = _anim_board_start[static_cast<std::size_t>(i)];
        const int x = static_cast<int>(static_cast<long long>(start) * w / _anim_total + BAR_LEFT);
        // Drawn by its button alone: a placement on a depth the shape held would be ignored.
        const std::uint16_t marker =
            controlShape(x, h + 200, FILL_GREY, {{75, 75}, {-150, 0}, {75, -75}}, std::nullopt);
        // It plays, so it is no longer stopped: the seek bar would halt it otherwise.
        SwfActions jump;
        jump.push("stopped").push("0").setVariable().gotoFrame(static_cast<std::uint16_t>(start)).play();
        controlButton(marker, jump, i + 1);
    }
    // The buttons' own depths lie right above the board markers.
    int buttonDepth = boards + 1;
    const std::uint16_t bar = controlShape(BAR_LEFT, h + 100, FILL_GREY, {{w, 0}, {0, 100}, {-w, 0}, {0, -100}}, 1);
    controlButton(bar, seekProgram(), buttonDepth++);
    _anim_progress_id =
        controlShape(0, h + 50, FILL_WHITE, {{80, 0}, {0, 200}, {-80, 0}, {0, -200}}, ANIM_PROGRESS_DEPTH);
    const std::uint16_t stopSquare =
        controlShape(w + 600, h + 50, FILL_WHITE, {{200, 0}, {0, 200}, {-200, 0}, {0, -200}}, 997);
    controlButton(stopSquare, stopProgram(), buttonDepth++);
    const std::uint16_t stopInner =
        controlShape(w + 650, h + 100, FILL_GREY, {{100, 0}, {0, 100}, {-100, 0}, {0, -100}}, 998);
    controlButton(stopInner, stopProgram(), buttonDepth++);
    const std::uint16_t playSquare =
        controlShape(w + 900, h + 50, FILL_WHITE, {{200, 0}, {0, 200}, {-200, 0}, {0, -200}}, 995);
    controlButton(playSquare, playProgram(), buttonDepth++);
    const std::uint16_t playTriangle =
        controlShape(w + 950, h + 80, FILL_GREY, {{100, 70}, {-100, 70}, {0, -140}}, 996);
    controlButton(playTriangle, playProgram(), buttonDepth++);
}

void progress_move()
{
    if (_anim_total == 0)
        return;
    SwfPlaceObject place;
    place.depth = ANIM_PROGRESS_DEPTH;
    place.move = true;
    place.characterId = _anim_progress_id;
    place.matrix = SwfMatrix::translation(
        static_cast<std::int32_t>(static_cast<double>(barWidth()) * _anim_frame / _anim_total + BAR_LEFT), 0);
    _anim_movie->add(placeObject2Tag(place));
}

}  // namespace mirvane::animation
