#pragma once

// A walk over an export's timeline one movie frame at a time: every board's
// sound, the frame past it and the pause after it. Every export format walks
// the boards with one, so they all put a board's frames at the same movie
// frames.

#include "export/movietimeline.h"

namespace mirvane {

class TimelineCursor {
public:
    // At frame `frame` of board `board` (pause included); past a last board's
    // frames, or on a lecture without boards, the walk has ended.
    explicit TimelineCursor(const MovieTimeline& timeline, int board = 0, int frame = 0);

    int board() const { return board_; }
    // Board-local: 0 is the board's first chunk, chunks(board) the frame past them.
    int frame() const { return frame_; }
    long long movieFrame() const { return movieFrame_; }

    // A chunk of the board's sound.
    bool inSound() const { return !ended() && frame_ < timeline_->chunks(board_); }
    // In the pause after the board's frames, which have then all gone by.
    bool inPause() const { return !ended() && frame_ >= timeline_->boardFrames(board_); }
    bool ended() const;

    // To the next movie frame.
    void advance();
    // Past the rest of the board, pause included, to the next board's first frame.
    void nextBoard();

private:
    const MovieTimeline* timeline_;
    int board_ = 0;
    int frame_ = 0;
    long long movieFrame_ = 0;
};

}  // namespace mirvane
