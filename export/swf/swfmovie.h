#pragma once

// One movie: its tags in order, its frame count and the character ids it has
// handed out. Writing it produces an uncompressed version 4 file.

#include "export/swf/swftags.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace mirvane::swf {

constexpr int SWF_VERSION = 4;
constexpr int SWF_MAX_FRAMES = 65535;
constexpr int SWF_MAX_CHARACTER_ID = 65535;

class SwfMovie {
public:
    // Appended after all earlier tags; a ShowFrame counts a frame.
    void add(const SwfTag& tag) { add(tag.code, tag.body.data(), tag.body.size()); }
    void add(std::uint16_t code, const std::uint8_t* body, std::size_t length);
    // Tags that are only complete later, each put in at a byte offset of the
    // tags as they stand (a tagBytes() taken earlier, at a tag boundary), in
    // one pass; offsets ascending, and no ShowFrame among them.
    struct Insertion {
        std::size_t at;
        std::uint16_t code;
        const std::uint8_t* body;
        std::size_t length;
    };
    void insert(const std::vector<Insertion>& tags);

    // Ids are 1, 2, 3, ... in the order shapes, buttons and bitmaps are made.
    std::uint16_t takeCharacterId();
    int characterCount() const { return characters_; }
    int frameCount() const { return frames_; }
    std::size_t tagBytes() const { return tags_.size(); }

    // Width and height in twips, rate in frames per second. False, with the
    // reason in *error, when the file could not be written, or when the movie
    // passed what the format can hold; an existing file stays as it was then.
    bool write(const QString& path, int width, int height, double rate, QString* error) const;
    // The whole file as write would store it.
    std::vector<std::uint8_t> fileBytes(int width, int height, double rate) const;

private:
    static std::vector<std::uint8_t> tagHeader(std::uint16_t code, std::size_t length);
    std::vector<std::uint8_t> header(int width, int height, double rate) const;

    std::vector<std::uint8_t> tags_;
    int frames_ = 0;
    int characters_ = 0;
};

}  // namespace mirvane::swf
