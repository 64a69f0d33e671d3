#include "export/timelinecursor.h"

namespace mirvane {

TimelineCursor::TimelineCursor(const MovieTimeline& timeline, int board, int frame)
    : timeline_(&timeline), board_(board), frame_(frame)
{
    movieFrame_ = timeline.boards() > 0 ? timeline.boardStart(board) + frame : 0;
}

bool TimelineCursor::ended() const
{
    const int last = timeline_->boards() - 1;
    return last < 0 || (board_ == last && frame_ >= timeline_->segmentFrames(last));
}

void TimelineCursor::advance()
{
    if (ended())
        return;
    ++frame_;
    ++movieFrame_;
    if (frame_ == timeline_->segmentFrames(board_) && board_ + 1 < timeline_->boards()) {
        ++board_;
        frame_ = 0;
    }
}

void TimelineCursor::nextBoard()
{
    if (ended())
        return;
    if (board_ + 1 < timeline_->boards()) {
        ++board_;
        frame_ = 0;
        movieFrame_ = timeline_->boardStart(board_);
    } else {
        frame_ = timeline_->segmentFrames(board_);
        movieFrame_ = timeline_->totalFrames();
    }
}

}  // namespace mirvane
