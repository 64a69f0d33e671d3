#pragma once

// Reads exported videos back with FFmpeg's own command-line tools, which
// share nothing with our writer but the libraries' decoders.

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mirvane::test {

// Whether ffmpeg and ffprobe are on the PATH.
bool haveFfmpegTools();
// ffprobe's streams, format and chapters as JSON.
QJsonObject probe(const QString& video);
// The times of the picture stream's key frames, in seconds.
std::vector<double> keyFrameTimes(const QString& video);
// The picture showing at `seconds`, in RGB32.
QImage frameAt(const QString& video, double seconds);
// The sound decoded and resampled to the lecture's 22050 Hz mono.
std::vector<std::int16_t> decodedSound(const QString& video);
// The largest of the three channels' mean absolute differences, 0..255.
double meanChannelDifference(const QImage& a, const QImage& b);
// The MP4 top-level box types in file order.
QStringList topLevelBoxes(const QString& mp4);
// Where `reference` best matches `track` near `expected` (within +-range
// samples), as an offset from `expected`, with the normalised correlation there.
struct Match {
    int offset;
    double correlation;
};
Match bestMatch(const std::vector<std::int16_t>& track, const std::vector<std::int16_t>& reference, long long expected,
                int range);

}  // namespace mirvane::test
