#include "export/animation.h"

#include "export/exportcheck.h"
#include "export/swf/swfmovie.h"
#include "export/swf/swfshape.h"

#include <algorithm>
#include <cmath>

namespace mirvane::animation {

using namespace swf;

bool _anim_active = false;
int _anim_frame = 0;
QString _anim_path;
AnimPoint _anim_pointer;
AnimPoint _anim_pointer_shown;
const std::int16_t* _anim_samples = nullptr;
std::unique_ptr<std::int16_t[]> _anim_silence;
double _anim_scale = 0;
int _anim_width = 0;
int _anim_board_height = 0;
std::unique_ptr<SwfMovie> _anim_movie;
std::unique_ptr<SwfShape> _anim_shape;
int _anim_next_depth = ANIM_FIRST_DRAWING_DEPTH;
int _anim_total = 0;
std::vector<int> _anim_board_start;
std::uint16_t _anim_pointer_id = 0;
std::uint16_t _anim_progress_id = 0;
lame_global_struct* _lame_globalflags = nullptr;

namespace {

void release()
{
    sound_encoder_close();
    _anim_shape.reset();
    _anim_movie.reset();
    _anim_board_start.clear();
    _anim_samples = nullptr;
}

}  // namespace

int anim_twips(int boardUnits)
{
    // Far beyond any board, but small enough that a point plus a circle's
    // reach still fits the 31 bits a MoveTo can have: a point far off the
    // board stays far off the board instead of wrapping around.
    constexpr double limit = (1 << 28) - 1;
    return static_cast<int>(std::clamp(std::trunc(boardUnits * _anim_scale), -limit, limit));
}

void anim_begin(const QString& path, int /*kind*/, int boards, std::span<const int> lengths, int boardWidth,
                int boardHeight, int widthPx)
{
    EXPORT_CHECK(!_anim_active);
    EXPORT_CHECK(boards >= 1 && static_cast<std::size_t>(boards) <= lengths.size());
    _anim_active = true;
    _anim_frame = 0;
    _anim_scale = widthPx * 20.0 / boardWidth;
    _anim_width = static_cast<int>(boardWidth * _anim_scale);
    _anim_board_height = static_cast<int>(_anim_scale * boardHeight);
    _anim_pointer = AnimPoint{2 * boardWidth, 2 * boardHeight};
    _anim_pointer_shown = AnimPoint{0, 0};
    _anim_path = path;
    if (!_anim_silence)
        _anim_silence = std::make_unique<std::int16_t[]>(ANIM_SILENCE_SAMPLES);

    _anim_board_start.assign(static_cast<std::size_t>(boards), 0);
    _anim_total = 0;
    for (int i = 0; i < boards; ++i) {
        _anim_board_start[static_cast<std::size_t>(i)] = _anim_total;
        _anim_total += lengths[static_cast<std::size_t>(i)];
    }

    _anim_movie = std::make_unique<SwfMovie>();
    _anim_movie->add(setBackgroundColorTag(255, 255, 255));
    // The encoder first: the stream head carries its latency.
    sound_encoder_setup();
    sound_head();
    std::fill_n(_anim_silence.get(), ANIM_SILENCE_SAMPLES, std::int16_t{0});
    _anim_samples = _anim_silence.get();
    pointer_define();
    pointer_move();
    controller_build();
    _anim_next_depth = ANIM_FIRST_DRAWING_DEPTH;
}

void anim_advance_to(int frame)
{
    EXPORT_CHECK(_anim_active);
    while (_anim_frame < frame)
        anim_emit_frame();
}

void anim_emit_frame()
{
    EXPORT_CHECK(_anim_active);
    sound_block();
    if (_anim_shape)
        shape_close();
    if (_anim_pointer != _anim_pointer_shown)
        pointer_move();
    progress_move();
    _anim_movie->add(showFrameTag());
    _anim_samples = _anim_silence.get();
    _anim_frame += 1;
    _anim_pointer_shown = _anim_pointer;
}

void anim_pointer(int frame, int x, int y)
{
    EXPORT_CHECK(_anim_active);
    anim_advance_to(frame);
    _anim_pointer = AnimPoint{x, y};
}

void anim_audio(int frame, const std::int16_t* samples)
{
    EXPORT_CHECK(_anim_active);
    anim_advance_to(frame);
    _anim_samples = samples;
}

void anim_end_board(int frame)
{
    EXPORT_CHECK(_anim_active);
    // The board's last picture stays through the pause: the frame being built
    // and the pause go out before the removals.
    anim_emit_frame();
    anim_advance_to(frame);
    while (_anim_next_depth > ANIM_FIRST_DRAWING_DEPTH) {
        _anim_next_depth -= 1;
        _anim_movie->add(removeObject2Tag(static_cast<std::uint16_t>(_anim_next_depth)));
    }
}

void anim_cancel()
{
    EXPORT_CHECK(_anim_active);
    _anim_active = false;
    release();
}

bool anim_finish(QString* error)
{
    EXPORT_CHECK(_anim_active);
    SwfActions stop;
    stop.stop();
    _anim_movie->add(doActionTag(stop));
    anim_emit_frame();
    sound_finish();
    _anim_active = false;
    const bool written = _anim_movie->write(_anim_path, _anim_width, _anim_board_height + ANIM_STRIP_HEIGHT,
                                            ANIM_RATE, error);
    release();
    return written;
}

}  // namespace mirvane::animation
