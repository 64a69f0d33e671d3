#include "export/swf/swfmovie.h"

#include "model/partfile.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>

namespace mirvane::swf {

namespace {

// A short header holds lengths up to 62; 63 marks the long form.
constexpr std::size_t LONG_TAG_MARK = 0x3f;
constexpr std::size_t END_TAG_BYTES = 2;

}  // namespace

std::vector<std::uint8_t> SwfMovie::tagHeader(std::uint16_t code, std::size_t length)
{
    BitWriter header;
    if (length < LONG_TAG_MARK) {
        header.writeU16(static_cast<std::uint16_t>(code << 6 | length));
    } else {
        header.writeU16(static_cast<std::uint16_t>(code << 6 | LONG_TAG_MARK));
        header.writeU32(static_cast<std::uint32_t>(length));
    }
    return header.bytes();
}

void SwfMovie::add(std::uint16_t code, const std::uint8_t* body, std::size_t length)
{
    const std::vector<std::uint8_t> h = tagHeader(code, length);
    tags_.insert(tags_.end(), h.begin(), h.end());
    tags_.insert(tags_.end(), body, body + length);
    if (code == TAG_SHOW_FRAME)
        ++frames_;
}

void SwfMovie::insert(const std::vector<Insertion>& tags)
{
    if (tags.empty())
        return;
    std::vector<std::vector<std::uint8_t>> headers;
    std::size_t added = 0;
    for (const Insertion& t : tags) {
        headers.push_back(tagHeader(t.code, t.length));
        added += headers.back().size() + t.length;
    }
    // From the back: each stretch of old tags moves once, as far as the tags before it push it.
    std::size_t end = tags_.size();
    tags_.resize(end + added);
    std::size_t to = tags_.size();
    for (std::size_t i = tags.size(); i-- > 0;) {
        const Insertion& t = tags[i];
        const auto first = tags_.begin() + static_cast<std::ptrdiff_t>(t.at);
        std::move_backward(first, tags_.begin() + static_cast<std::ptrdiff_t>(end),
                           tags_.begin() + static_cast<std::ptrdiff_t>(to));
        to -= end - t.at;
        to -= t.length;
        std::copy(t.body, t.body + t.length, tags_.begin() + static_cast<std::ptrdiff_t>(to));
        to -= headers[i].size();
        std::copy(headers[i].begin(), headers[i].end(), tags_.begin() + static_cast<std::ptrdiff_t>(to));
        end = t.at;
    }
}

std::uint16_t SwfMovie::takeCharacterId()
{
    ++characters_;
    // Past the 16-bit range the id is meaningless; write refuses such a movie.
    return static_cast<std::uint16_t>(characters_);
}

std::vector<std::uint8_t> SwfMovie::header(int width, int height, double rate) const
{
    BitWriter w;
    w.writeBytes("FWS", 3);
    w.writeU8(SWF_VERSION);
    w.writeU32(0);  // length, filled in below
    writeRect(w, SwfRect{0, width, 0, height});
    w.writeU16(toFixed8(rate));
    w.writeU16(static_cast<std::uint16_t>(frames_));
    std::vector<std::uint8_t> head = w.bytes();
    const auto length = static_cast<std::uint32_t>(head.size() + tags_.size() + END_TAG_BYTES);
    for (int i = 0; i < 4; ++i)
        head[static_cast<std::size_t>(4 + i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return head;
}

std::vector<std::uint8_t> SwfMovie::fileBytes(int width, int height, double rate) const
{
    std::vector<std::uint8_t> file = header(width, height, rate);
    file.insert(file.end(), tags_.begin(), tags_.end());
    file.insert(file.end(), END_TAG_BYTES, 0);
    return file;
}

bool SwfMovie::write(const QString& path, int width, int height, double rate, QString* error) const
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = couldNot(Failed::Write, path, reason);
        return false;
    };
    if (frames_ > SWF_MAX_FRAMES)
        return fail(QCoreApplication::translate("Export", "%1 frames, more than a movie can hold (%2)")
                        .arg(frames_)
                        .arg(SWF_MAX_FRAMES));
    if (characters_ > SWF_MAX_CHARACTER_ID)
        return fail(QCoreApplication::translate("Export", "%1 shapes and pictures, more than a movie can hold (%2)")
                        .arg(characters_)
                        .arg(SWF_MAX_CHARACTER_ID));
    if (tags_.size() > std::numeric_limits<std::uint32_t>::max() - 64)
        return fail(QCoreApplication::translate("Export", "the movie is larger than 4 GB"));

    // The tags go out straight from memory: no second copy of an hour of sound.
    const std::vector<std::uint8_t> head = header(width, height, rate);
    const std::uint8_t end[END_TAG_BYTES] = {};
    PartFile out(path);
    if (!out.create())
        return fail(out.errorString());
    auto put = [&out](const std::uint8_t* data, std::size_t n) {
        return out.write(reinterpret_cast<const char*>(data), static_cast<qint64>(n)) == static_cast<qint64>(n);
    };
    if (!put(head.data(), head.size()) || !put(tags_.data(), tags_.size()) || !put(end, END_TAG_BYTES)
        || !out.commit())
        return fail(out.errorString());
    return true;
}

}  // namespace mirvane::swf
