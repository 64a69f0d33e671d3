#include "export/swf/swftags.h"

namespace mirvane::swf {

namespace {

SwfTag tagOf(std::uint16_t code, BitWriter& body)
{
    return SwfTag{code, body.bytes()};
}

}  // namespace

SwfTag showFrameTag()
{
    return SwfTag{TAG_SHOW_FRAME, {}};
}

SwfTag setBackgroundColorTag(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return SwfTag{TAG_SET_BACKGROUND_COLOR, {r, g, b}};
}

SwfTag soundStreamHead2Tag(const SwfSoundStreamHead& h)
{
    BitWriter w;
    w.writeUBits(4, 0);
    w.writeUBits(2, static_cast<std::uint32_t>(h.playbackRate));
    w.writeUBits(1, static_cast<std::uint32_t>(h.playbackSize));
    w.writeUBits(1, static_cast<std::uint32_t>(h.playbackType));
    w.writeUBits(4, static_cast<std::uint32_t>(h.compression));
    w.writeUBits(2, static_cast<std::uint32_t>(h.streamRate));
    w.writeUBits(1, static_cast<std::uint32_t>(h.streamSize));
    w.writeUBits(1, static_cast<std::uint32_t>(h.streamType));
    w.writeU16(h.sampleCount);
    if (h.compression == 2)
        w.writeS16(h.latencySeek);
    return tagOf(TAG_SOUND_STREAM_HEAD2, w);
}

SwfTag soundStreamBlockTag(const std::uint8_t* data, std::size_t n)
{
    return SwfTag{TAG_SOUND_STREAM_BLOCK, std::vector<std::uint8_t>(data, data + n)};
}

SwfTag placeObject2Tag(const SwfPlaceObject& p)
{
    BitWriter w;
    std::uint8_t flags = 0;
    if (p.ratio)
        flags |= 0x10;
    if (p.matrix)
        flags |= 0x04;
    if (p.characterId)
        flags |= 0x02;
    if (p.move)
        flags |= 0x01;
    w.writeU8(flags);
    w.writeU16(p.depth);
    if (p.characterId)
        w.writeU16(*p.characterId);
    if (p.matrix)
        writeMatrix(w, *p.matrix);
    if (p.ratio)
        w.writeU16(*p.ratio);
    return tagOf(TAG_PLACE_OBJECT2, w);
}

SwfTag removeObject2Tag(std::uint16_t depth)
{
    BitWriter w;
    w.writeU16(depth);
    return tagOf(TAG_REMOVE_OBJECT2, w);
}

SwfTag doActionTag(const SwfActions& actions)
{
    BitWriter w;
    w.writeBytes(actions.bytes());
    w.writeU8(0);
    return tagOf(TAG_DO_ACTION, w);
}

SwfTag defineBitsJpeg2Tag(std::uint16_t characterId, const std::vector<std::uint8_t>& imageData)
{
    BitWriter w;
    w.writeU16(characterId);
    w.writeBytes(imageData);
    return tagOf(TAG_DEFINE_BITS_JPEG2, w);
}

}  // namespace mirvane::swf
