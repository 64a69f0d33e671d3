#pragma once

// The tags a movie is made of, each as its code and its body bytes; the movie
// writes the header from the body's measured length.

#include "export/swf/swfactions.h"
#include "export/swf/swfrecords.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace mirvane::swf {

enum SwfTagCode : std::uint16_t {
    TAG_END = 0,
    TAG_SHOW_FRAME = 1,
    TAG_SET_BACKGROUND_COLOR = 9,
    TAG_DO_ACTION = 12,
    TAG_SOUND_STREAM_BLOCK = 19,
    TAG_DEFINE_BITS_JPEG2 = 21,
    TAG_PLACE_OBJECT2 = 26,
    TAG_REMOVE_OBJECT2 = 28,
    TAG_DEFINE_SHAPE3 = 32,
    TAG_DEFINE_BUTTON2 = 34,
    TAG_SOUND_STREAM_HEAD2 = 45,
};

struct SwfTag {
    std::uint16_t code = TAG_END;
    std::vector<std::uint8_t> body;
};

// SoundStreamHead2 fields.
struct SwfSoundStreamHead {
    int playbackRate = 2;   // 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    int playbackSize = 1;   // 1: 16-bit
    int playbackType = 0;   // 0: mono
    int compression = 2;    // 2: MP3
    int streamRate = 2;
    int streamSize = 1;
    int streamType = 0;
    std::uint16_t sampleCount = 0;
    std::int16_t latencySeek = 0;  // written for MP3 streams only
};

struct SwfPlaceObject {
    std::uint16_t depth = 0;
    bool move = false;
    std::optional<std::uint16_t> characterId;
    std::optional<SwfMatrix> matrix;
    std::optional<std::uint16_t> ratio;
};

SwfTag showFrameTag();
SwfTag setBackgroundColorTag(std::uint8_t r, std::uint8_t g, std::uint8_t b);
SwfTag soundStreamHead2Tag(const SwfSoundStreamHead& head);
SwfTag soundStreamBlockTag(const std::uint8_t* data, std::size_t n);
SwfTag placeObject2Tag(const SwfPlaceObject& place);
SwfTag removeObject2Tag(std::uint16_t depth);
// The actions and the end flag.
SwfTag doActionTag(const SwfActions& actions);
// imageData: what follows the character id, as it is to stand in the file.
SwfTag defineBitsJpeg2Tag(std::uint16_t characterId, const std::vector<std::uint8_t>& imageData);

}  // namespace mirvane::swf
