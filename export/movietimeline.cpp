#include "export/movietimeline.h"

#include "audio/audiomanager.h"
#include "model/scribbledoc.h"

#include <algorithm>
#include <utility>

namespace mirvane {

MovieTimeline::MovieTimeline(std::vector<int> boardChunks) : chunks_(std::move(boardChunks))
{
    starts_.reserve(chunks_.size());
    long long start = 0;
    for (int b = 0; b < boards(); ++b) {
        starts_.push_back(start);
        start += segmentFrames(b);
    }
}

int MovieTimeline::segmentFrames(int board) const
{
    return boardFrames(board) + (board == boards() - 1 ? 0 : MOVIE_GAP_FRAMES);
}

long long MovieTimeline::boardStart(int board) const
{
    return starts_[static_cast<std::size_t>(board)];
}

long long MovieTimeline::totalFrames() const
{
    return chunks_.empty() ? 0 : starts_.back() + boardFrames(boards() - 1);
}

int MovieTimeline::boardAt(long long frame) const
{
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), frame);
    return std::max(0, static_cast<int>(after - starts_.begin()) - 1);
}

MovieTimeline movieTimeline(CScribbleDoc& doc)
{
    std::vector<int> chunks(static_cast<std::size_t>(doc.boardCount));
    for (int i = 0; i < doc.boardCount; ++i) {
        doc.audio->selectBoard(i);
        chunks[static_cast<std::size_t>(i)] = doc.audio->boardChunkCount();
    }
    doc.audio->selectBoard(0);
    return MovieTimeline(std::move(chunks));
}

}  // namespace mirvane
