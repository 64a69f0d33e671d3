#pragma once

// The movie being built: process-wide state of one export at a time, and the
// operations that add frames, drawing, sound and the control strip to it. It
// knows nothing of Events; the export driver turns those into these calls.
// Interface thread only.

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QImage;
struct lame_global_struct;

namespace mirvane::swf {
class SwfMovie;
class SwfShape;
}  // namespace mirvane::swf

namespace mirvane::animation {

struct AnimPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const AnimPoint&, const AnimPoint&) = default;
};

constexpr int ANIM_RATE = 10;              // frames per second
constexpr int ANIM_STRIP_HEIGHT = 300;     // twips under the board for the controls
constexpr int ANIM_FIRST_DRAWING_DEPTH = 1000;
constexpr int ANIM_POINTER_DEPTH = 60000;
constexpr int ANIM_PROGRESS_DEPTH = 999;
constexpr int ANIM_SILENCE_SAMPLES = 22050;

// Styles of a standard shape (1-based): two fills, then a thin and a thick
// line for every palette colour.
constexpr int FILL_WHITE = 1;
constexpr int FILL_GREY = 2;
constexpr int LINE_THIN(int color) { return 2 * color + 1; }
constexpr int LINE_THICK(int color) { return 2 * color + 2; }

extern bool _anim_active;
extern int _anim_frame;
extern QString _anim_path;
extern AnimPoint _anim_pointer;        // board units, from the frame being built on
extern AnimPoint _anim_pointer_shown;  // last written to the movie
extern const std::int16_t* _anim_samples;
extern std::unique_ptr<std::int16_t[]> _anim_silence;  // made once per process
extern double _anim_scale;             // twips per board unit
extern int _anim_width;
extern int _anim_board_height;
extern std::unique_ptr<swf::SwfMovie> _anim_movie;
extern std::unique_ptr<swf::SwfShape> _anim_shape;
extern int _anim_next_depth;
extern int _anim_total;
extern std::vector<int> _anim_board_start;
extern std::uint16_t _anim_pointer_id;
extern std::uint16_t _anim_progress_id;
extern lame_global_struct* _lame_globalflags;  // the encoder of a one-job export
// Threads the sound of the next movie is encoded on: 1 encodes it on the
// calling thread with one encoder; 0, the default, takes one per core we
// may use (usablecores.h).
extern int _anim_jobs;

// lengths: each board's segment as the controller counts it.
void anim_begin(const QString& path, int kind, int boards, std::span<const int> lengths, int boardWidth,
                int boardHeight, int widthPx);
void anim_advance_to(int frame);
void anim_emit_frame();
void anim_pointer(int frame, int x, int y);
// samples: 2205 of them, valid until the frame is emitted.
void anim_audio(int frame, const std::int16_t* samples);
// width 1 is thin, anything else thick.
void anim_line(int frame, int x1, int y1, int x2, int y2, int color, int width);
void anim_circle(int frame, int cx, int cy, int r, int color, int width);
void anim_erase(int frame, int x1, int y1, int x2, int y2);
// A missing or empty picture, or one that cannot be encoded, draws nothing.
void anim_image(int frame, const QImage* picture, int x, int y, int w, int h);
// Emits the frame being built and the frames up to `frame`, the next board's
// first, in which the finished board's shapes are removed.
void anim_end_board(int frame);
// Discards the movie; no file is written.
void anim_cancel();
// Writes the movie to _anim_path. False, with "Could not write PATH: reason"
// in *error, when the file could not be written; an earlier file stays then.
bool anim_finish(QString* error);

// Parts of the above, one job each.
int anim_twips(int boardUnits);
void shape_begin();
void shape_close();
void pointer_define();
void pointer_move();
void controller_build();
void progress_move();
void sound_head();
void sound_encoder_setup();
void sound_block();
void sound_finish();  // after the last frame: the blocks still open
void sound_encoder_close();

}  // namespace mirvane::animation
