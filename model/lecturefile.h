#pragma once

// The .lec file: magic, version, the boards with their Events and BMP
// pictures, then the sound block. Fixed-width little-endian throughout.

#include "model/board.h"
#include "model/scribbledoc.h"

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace mirvane {

class Archive;
class AudioManager;

constexpr std::int32_t LECTURE_MAGIC = 8052000;
constexpr std::int32_t LECTURE_VERSION = 256;

// A file that cannot be taken; the message names the problem, not the file.
class LectureFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a file holds. Filled completely before a document takes it, so a
// refused file leaves the open lecture as it was.
struct LectureContents {
    int boardCount = 1;
    std::array<Board, MAX_BOARDS> boards;
    std::unique_ptr<AudioManager> audio;  // a fresh store, filled by readLecture
    std::int64_t soundAt = -1;            // where the sound block begins in the file
};

void writeLecture(Archive& ar, int boardCount, const std::array<Board, MAX_BOARDS>& boards,
                  AudioManager& audio);
// Throws LectureFileError; contents is then partly filled and must be dropped.
// With SoundReading::LengthsOnly the store keeps every chunk's board but no
// samples (AudioManager::readCounts); the file must still hold them all.
void readLecture(Archive& ar, LectureContents& contents, SoundReading sound = SoundReading::Samples);
// The sound block alone, into a fresh store, from an archive standing at it.
// Throws LectureFileError with the messages readLecture gives for it.
void readLectureSound(Archive& ar, AudioManager& audio);

// Why a lecture cannot be saved at path, or empty when the save may go ahead:
// the folder must exist and take new files, and what is at path already
// must be a regular file, since a save writes a new file beside it and
// renames it over the old one, which would turn a device, a pipe or a folder
// into a plain file. A symbolic link is followed, as the save follows it:
// a link to a regular file is saved through and stays a link. The reason
// reads after "Could not save PATH: ".
QString saveTargetProblem(const QString& path);

// The BMP file written for a picture: a complete file whose size field holds
// its length. Empty for a missing or null picture.
QByteArray encodePicture(const QImage* picture);

}  // namespace mirvane
