#pragma once

// Where each board lies in an exported lecture: its sound chunks, then one
// frame past them, then (for all but the last) a pause. Every export format
// lays the boards out the same way, so one sound track fits them all; they
// walk it with a TimelineCursor (timelinecursor.h).

#include <span>
#include <vector>

namespace mirvane {

class CScribbleDoc;

constexpr int MOVIE_GAP_FRAMES = 30;  // 3 s between boards

class MovieTimeline {
public:
    MovieTimeline() = default;
    explicit MovieTimeline(std::vector<int> boardChunks);

    int boards() const { return static_cast<int>(chunks_.size()); }
    int chunks(int board) const { return chunks_[static_cast<std::size_t>(board)]; }
    std::span<const int> chunkCounts() const { return chunks_; }
    // The board's own frames: its chunks and the one past them.
    int boardFrames(int board) const { return chunks(board) + 1; }
    // The board's frames with the pause that follows it.
    int segmentFrames(int board) const;
    long long boardStart(int board) const;
    long long totalFrames() const;
    // The board showing at a movie frame (a pause belongs to the board before it).
    int boardAt(long long frame) const;

private:
    std::vector<int> chunks_;
    std::vector<long long> starts_;
};

// Reads every board's chunk count; board 0's sound is selected afterwards.
MovieTimeline movieTimeline(CScribbleDoc& doc);

}  // namespace mirvane
