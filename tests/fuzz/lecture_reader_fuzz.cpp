// Feeds arbitrary bytes to the lecture reader. Whatever it accepts must be
// written back and read again to the same Events and sound.

#include "audio/archive.h"
#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "model/lecturefile.h"
#include "model/picturebudget.h"


#include <cstdlib>
#include <cstring>
#include <vector>

using namespace mirvane;

namespace {

class MemorySource : public ByteSource {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::int64_t read(void* dst, std::size_t n) override
    {
        const std::size_t step = std::min(n, size_ - at_);
        std::memcpy(dst, data_ + at_, step);
        at_ += step;
        return static_cast<std::int64_t>(step);
    }
    std::int64_t remaining() const override { return static_cast<std::int64_t>(size_ - at_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

class MemorySink : public ByteSink {
public:
    bool write(const void* src, std::size_t n) override
    {
        const auto* p = static_cast<const std::uint8_t*>(src);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    std::vector<std::uint8_t> bytes;
};

NullWaveBackend g_backend;

bool read(const std::uint8_t* data, std::size_t size, LectureContents& contents,
          SoundReading sound = SoundReading::Samples)
{
    contents.audio = std::make_unique<AudioManager>(LECTURE_CHUNK_CAPACITY, g_backend);
    MemorySource source(data, size);
    Archive ar(source);
    try {
        readLecture(ar, contents, sound);
        return true;
    } catch (const LectureFileError&) {
        return false;
    }
}

void check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The program's own limits for pictures, not a smaller one of our own:
    // what the fuzzer finds must be what a user's file can do.
    allowLargePictures();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LectureContents first;
    LectureContents lengths;
    const bool taken = read(data, size, first);
    // Reading only the lengths takes exactly the files a whole read takes,
    // with every chunk on the same board and no samples.
    check(read(data, size, lengths, SoundReading::LengthsOnly) == taken);
    if (!taken)
        return 0;
    check(!lengths.audio->holdsSamples() && lengths.boardCount == first.boardCount);
    check(lengths.audio->getHighestChunk() == first.audio->getHighestChunk());
    for (int slot = 0; slot < first.audio->getHighestChunk(); ++slot)
        check(lengths.audio->chunkBoardTag(slot) == first.audio->chunkBoardTag(slot));
    for (int b = 0; b < first.boardCount; ++b)
        check(lengths.boards[static_cast<std::size_t>(b)].count() == first.boards[static_cast<std::size_t>(b)].count());

    MemorySink sink;
    {
        Archive ar(sink);
        writeLecture(ar, first.boardCount, first.boards, *first.audio);
    }
    LectureContents second;
    check(read(sink.bytes.data(), sink.bytes.size(), second));
    check(second.boardCount == first.boardCount);
    for (int b = 0; b < first.boardCount; ++b) {
        const Board& x = first.boards[static_cast<std::size_t>(b)];
        const Board& y = second.boards[static_cast<std::size_t>(b)];
        check(x.count() == y.count());
        for (int i = 0; i < x.count(); ++i)
            check(x[i].frame == y[i].frame && x[i].x == y[i].x && x[i].y == y[i].y &&
                  x[i].color == y[i].color && x[i].kind == y[i].kind && x[i].phase == y[i].phase &&
                  x[i].width == y[i].width && x[i].height == y[i].height);
    }
    check(first.audio->getHighestChunk() == second.audio->getHighestChunk());
    for (int slot = 0; slot < first.audio->getHighestChunk(); ++slot) {
        check(first.audio->chunkBoardTag(slot) == second.audio->chunkBoardTag(slot));
        check(std::memcmp(first.audio->slotSamples(slot), second.audio->slotSamples(slot), CHUNK_BYTES) == 0);
    }
    return 0;
}
