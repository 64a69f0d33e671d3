/*
 * Writes a lecture to an Archive and reads one back, refusing bad data with a LectureFileError.
 * writeLecture puts out magic, version and board count, then the boards' events, and last the
 * sound; readLecture takes them in the same order, so the two must change together. While the
 * boards are read, picture bytes are only set aside in a list, and decodePictures turns them into
 * images once the sound has been read too. An ArchiveError met on the way becomes a message that
 * tells what was wrong or where the data ended. saveTargetProblem stands apart and looks only at
 * the path of a coming save.
 */
#include "model/lecturefile.h"

#include "audio/archive.h"
#include "audio/audiomanager.h"
#include "model/nativepath.h"
#include "model/picturebudget.h"

#include <QCoreApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

namespace {

// The least an event takes in the file: its stored fields at four bytes each, without the picture
// fields and bytes that may follow. readBoard uses it to judge whether a claimed count can fit.
constexpr std::int64_t kEventRecordBytes = STORED_EVENT_FIELDS * 4;
// Pictures are read in pieces, so a lying byte count on a stream of unknown
// length cannot make us allocate more than the data that really arrives.
constexpr std::int64_t kPictureReadStep = 1 << 20;

// The field order comes from forEachStoredField and forEachPictureField, which readBoard goes
// through as well, so a field added there is both written and read.
void writeEvent(Archive& ar, const Event& e)
{
    const auto write = [&ar](std::int32_t v) { ar.writeInt32(v); };
    forEachStoredField(e, write);
    if (!e.holdsPicture())
        return;
    // A picture read from a file goes back as it came, whether we could decode it or not.
    QByteArray bmp = e.image.fileBytes();
    // Without file bytes the picture is encoded now. encodePicture gives an empty array for a
    // missing or null one; the length written is then 0 and no bytes follow it.
    if (bmp.isEmpty()) {
        const std::shared_ptr<QImage> picture = e.image.get();
        bmp = encodePicture(picture.get());
    }
    forEachPictureField(e, write);
    ar.writeInt32(static_cast<std::int32_t>(bmp.size()));
    ar.writeBytes(bmp.constData(), static_cast<std::size_t>(bmp.size()));
}

[[noreturn]] void damaged(const QString& what)
{
    throw LectureFileError(QCoreApplication::translate("LectureFile", "damaged: %1").arg(what).toStdString());
}

// A negative remaining() means the length is not known, so the claim cannot be checked beforehand
// and the stepwise reading below has to limit the damage.
QByteArray readPictureBytes(Archive& ar, std::uint32_t n, int boardNumber)
{
    const std::int64_t rest = ar.remaining();
    if (rest >= 0 && static_cast<std::int64_t>(n) > rest)
        damaged(QCoreApplication::translate("LectureFile",
                                            "a picture on board %1 claims %2 bytes, more than the file holds")
                    .arg(boardNumber)
                    .arg(n));
    QByteArray bytes;
    std::int64_t left = n;
    // A claim of 2,500,000 bytes is read in steps of 1,048,576, 1,048,576 and 402,848. A claim of
    // 0 skips the loop and gives an empty array.
    while (left > 0) {
        const std::int64_t step = std::min(left, kPictureReadStep);
        const qsizetype at = bytes.size();
        bytes.resize(at + static_cast<qsizetype>(step));
        ar.readBytes(bytes.data() + at, static_cast<std::size_t>(step));
        left -= step;
    }
    return bytes;
}

// A picture's bytes, read with the boards and decoded once the whole file has
// been read: a damaged file is then refused before any picture costs memory,
// and the lecture's pictures are weighed together before the first decodes.
struct PictureToDecode {
    // Points into LectureContents::boards, so those contents must stay where they are until
    // decodePictures is done.
    Board* board;
    // An index and not a pointer to the Event, since it stays right while more events are appended
    // to the board.
    int index;
    QByteArray bytes;
};

void readBoard(Archive& ar, Board& board, int boardNumber, std::vector<PictureToDecode>& pictures)
{
    const std::int32_t count = ar.readInt32();
    const std::int64_t rest = ar.remaining();
    if (count < 0)
        damaged(QCoreApplication::translate("LectureFile", "board %1 claims %2 events").arg(boardNumber).arg(count));
    // kEventRecordBytes is 64 bits wide, so the product is too, and a count near the 32-bit limit
    // cannot overflow and slip past the check.
    if (rest >= 0 && count * kEventRecordBytes > rest)
        damaged(QCoreApplication::translate("LectureFile", "ends inside board %1, which claims %2 events")
                    .arg(boardNumber)
                    .arg(count));
    board.removeAll();
    if (rest >= 0)
        board.reserve(count);  // only once the file has been seen to hold that many
    const auto read = [&ar](std::int32_t& v) { v = ar.readInt32(); };
    for (std::int32_t i = 0; i < count; ++i) {
        Event e;
        forEachStoredField(e, read);
        if (e.holdsPicture()) {
            forEachPictureField(e, read);
            // Taken as unsigned, so a stored -1 becomes 4,294,967,295 and is refused as longer
            // than the file when its length is known.
            const auto n = static_cast<std::uint32_t>(ar.readInt32());
            // board.count() is the index the event is about to get, so this must come before the
            // append below.
            pictures.push_back({&board, board.count(), readPictureBytes(ar, n, boardNumber)});
        }
        board.append(e);
    }
}

[[noreturn]] void tooManyPictures()
{
    // Both passes of decodePictures end here, so the message is the same whether the headers or
    // the decoding went over the limit.
    throw LectureFileError(
        QCoreApplication::translate("LectureFile",
                                    "too big to open: its pictures need more than the %1 MB a lecture "
                                    "may use once decoded")
            .arg(LECTURE_PICTURE_BYTES >> 20)
            .toStdString());
}

// Sets up a reader over the bytes in memory and returns whatever use makes of it. Buffer and
// reader are gone afterwards, so the result must not refer to either.
template <typename Use>
auto withReader(const QByteArray& bytes, Use use)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, storedPictureFormat(bytes));
    // One of those codecs alone, never one found by other content.
    reader.setAutoDetectImageFormat(false);
    return use(reader);
}

// Works in two passes: the first adds up what the headers announce, so a lecture over the limit is
// refused before any decoding; the second decodes against one budget shared by all the pictures.
void decodePictures(std::vector<PictureToDecode>& pictures)
{
    std::int64_t announced = 0;
    for (const PictureToDecode& p : pictures)
        announced += withReader(p.bytes, [](QImageReader& reader) { return announcedBytes(reader); });
    if (announced > LECTURE_PICTURE_BYTES)
        tooManyPictures();

    PictureBudget budget;
    for (PictureToDecode& p : pictures) {
        DecodedPicture decoded =
            withReader(p.bytes, [&budget](QImageReader& reader) { return decodeWithinBudget(reader, &budget); });
        // The headers promised less than the pictures hold.
        if (decoded.outcome == PictureOutcome::OverBudget)
            tooManyPictures();
        // One we do not decode stays in its Event as an empty picture and
        // keeps its bytes for the next save. The board's copy owns it.
        p.board->at(p.index).setImage(EventPicture(std::move(decoded.image), std::move(p.bytes)));
    }
}

}  // namespace

QString saveTargetProblem(const QString& path)
{
    if (path.isEmpty())
        return QCoreApplication::translate("LectureFile", "no file name was given");
    // The save goes to where the links lead, a dangling one too.
    const QByteArray target = linkTargetOf(nativeFileName(path));
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return QCoreApplication::translate("LectureFile", "it is a folder, not a regular file");
        if (!S_ISREG(st.st_mode))
            return QCoreApplication::translate("LectureFile", "it is not a regular file");
    } else if (errno != ENOENT && errno != ENOTDIR) {
        // ENOENT and ENOTDIR only say that nothing is there yet, which is no hindrance by itself;
        // the folder check below then decides. Other errors, such as a folder that may not be
        // searched, end the check here.
        return QCoreApplication::translate("LectureFile", "it cannot be looked at (%1)")
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
    const QByteArray folder = folderOf(target);
    // Made absolute for the message: a bare file name has the folder ".", which would tell the
    // user little.
    const QString shownFolder = QFileInfo(fileNameFromNative(folder)).absoluteFilePath();
    if (::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return QCoreApplication::translate("LectureFile", "the folder %1 does not exist").arg(shownFolder);
    // Adding a name to a folder takes both write and search permission on it.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return QCoreApplication::translate("LectureFile", "the folder %1 does not take new files (%2)")
            .arg(shownFolder, QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

QByteArray encodePicture(const QImage* picture)
{
    if (!picture || picture->isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(*picture))
        return {};
    buffer.close();
    // The size field must hold the file's length, whatever the codec put there.
    if (bytes.size() >= 6) {
        // In a BMP the length stands in four bytes at offset 2, after the letters BM, hence the
        // six bytes asked for above. memcpy is used because that offset is not aligned for a
        // 32-bit store.
        const auto n = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(bytes.data() + 2, &n, sizeof n);
    }
    return bytes;
}

// boardCount must lie between 1 and MAX_BOARDS: it indexes the array here, and readLecture refuses
// any other count. Boards past it are not written.
void writeLecture(Archive& ar, int boardCount, const std::array<Board, MAX_BOARDS>& boards,
                  AudioManager& audio)
{
    ar.writeInt32(LECTURE_MAGIC);
    ar.writeInt32(LECTURE_VERSION);
    ar.writeInt32(boardCount);
    for (int b = 0; b < boardCount; ++b) {
        const Board& board = boards[static_cast<std::size_t>(b)];
        ar.writeInt32(board.count());
        for (const Event& e : board)
            writeEvent(ar, e);
    }
    audio.serialize(ar);
    ar.flush();
}

namespace {

// serialize works in both directions: writeLecture calls it to write the block, and here it fills
// the store from the archive.
void readSound(Archive& ar, AudioManager& audio, SoundReading sound)
{
    if (sound == SoundReading::Samples)
        audio.serialize(ar);
    else
        audio.readCounts(ar);
}

// BadData brings its own description along; any other kind is taken to mean that the data ran out.
[[noreturn]] void soundDamaged(const ArchiveError& e)
{
    if (e.kind() == ArchiveError::Kind::BadData)
        damaged(QString::fromStdString(e.what()));
    damaged(QCoreApplication::translate("LectureFile", "ends inside the sound"));
}

}  // namespace

void readLecture(Archive& ar, LectureContents& contents, SoundReading sound)
{
    std::int32_t magic = 0;
    std::int32_t version = 0;
    try {
        magic = ar.readInt32();
        if (magic == LECTURE_MAGIC)
            version = ar.readInt32();
    } catch (const ArchiveError&) {
        // A file too short for both numbers counts as foreign, even if it ends right after a
        // correct magic; clearing the value leads it into the check below.
        magic = 0;
    }
    if (magic != LECTURE_MAGIC)
        throw LectureFileError(QCoreApplication::translate("LectureFile", "not a Mirvane lecture").toStdString());
    if (version != LECTURE_VERSION)
        throw LectureFileError(
            QCoreApplication::translate("LectureFile", "made by another version of Mirvane (file version %1)")
                .arg(version)
                .toStdString());

    int stage = 0;  // board number being read, 0 for the header
    std::vector<PictureToDecode> pictures;
    // The refusals thrown by damaged() are LectureFileErrors and pass the handler below untouched;
    // only errors of the archive itself are put into words there.
    try {
        const std::int32_t count = ar.readInt32();
        if (count < 1 || count > MAX_BOARDS)
            damaged(QCoreApplication::translate("LectureFile", "claims %1 boards; a lecture has 1 to %2")
                        .arg(count)
                        .arg(MAX_BOARDS));
        contents.boardCount = count;
        for (int b = 0; b < count; ++b) {
            stage = b + 1;
            readBoard(ar, contents.boards[static_cast<std::size_t>(b)], b + 1, pictures);
        }
    } catch (const ArchiveError& e) {
        if (e.kind() == ArchiveError::Kind::BadData)
            damaged(QString::fromStdString(e.what()));
        if (stage > 0)
            damaged(QCoreApplication::translate("LectureFile", "ends inside board %1").arg(stage));
        damaged(QCoreApplication::translate("LectureFile", "ends inside its header"));
    }
    // Noted before the sound is read, since this is where an archive must stand for
    // readLectureSound.
    contents.soundAt = ar.position();
    try {
        // The store is dereferenced unchecked, so the caller must have put one into contents.audio
        // beforehand.
        readSound(ar, *contents.audio, sound);
    } catch (const ArchiveError& e) {
        soundDamaged(e);
    }
    decodePictures(pictures);
}

// The archive must already stand at the sound block, at the position readLecture left in soundAt;
// neither magic nor version is looked at again.
void readLectureSound(Archive& ar, AudioManager& audio)
{
    try {
        readSound(ar, audio, SoundReading::Samples);
    } catch (const ArchiveError& e) {
        soundDamaged(e);
    }
}

}  // namespace mirvane
