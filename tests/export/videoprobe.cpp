#include "tests/export/videoprobe.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace mirvane::test {

namespace {

constexpr int TOOL_TIMEOUT_MS = 120000;

QByteArray run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(TOOL_TIMEOUT_MS)) << program.toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return out;
}

}  // namespace

bool haveFfmpegTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("ffprobe")).isEmpty();
}

QJsonObject probe(const QString& video)
{
    return QJsonDocument::fromJson(run(QStringLiteral("ffprobe"), {"-v", "error", "-print_format", "json",
                                                                   "-show_streams", "-show_format", "-show_chapters",
                                                                   video}))
        .object();
}

std::vector<double> keyFrameTimes(const QString& video)
{
    const QJsonObject frames = QJsonDocument::fromJson(
                                   run(QStringLiteral("ffprobe"),
                                       {"-v", "error", "-select_streams", "v", "-skip_frame", "nokey", "-show_entries",
                                        "frame=pts_time", "-print_format", "json", video}))
                                   .object();
    std::vector<double> times;
    for (const QJsonValue& f : frames.value("frames").toArray())
        times.push_back(f.toObject().value("pts_time").toString().toDouble());
    return times;
}

QImage frameAt(const QString& video, double seconds)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("frame.png"));
    // Seeking after the input decodes every frame up to the time: exact, whatever the key frames.
    run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", video, "-ss", QString::number(seconds, 'f', 3), "-frames:v",
                                   "1", "-y", png});
    return QImage(png).convertToFormat(QImage::Format_RGB32);
}

std::vector<std::int16_t> decodedSound(const QString& video)
{
    const QByteArray raw = run(QStringLiteral("ffmpeg"), {"-v", "error", "-i", video, "-map", "0:a", "-ac", "1", "-ar",
                                                          "22050", "-f", "s16le", "-"});
    std::vector<std::int16_t> samples(static_cast<std::size_t>(raw.size()) / 2);
    std::memcpy(samples.data(), raw.constData(), samples.size() * 2);
    return samples;
}

double meanChannelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return 255;
    double sums[3] = {0, 0, 0};
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            sums[0] += std::abs(qRed(pa[x]) - qRed(pb[x]));
            sums[1] += std::abs(qGreen(pa[x]) - qGreen(pb[x]));
            sums[2] += std::abs(qBlue(pa[x]) - qBlue(pb[x]));
        }
    }
    const double pixels = static_cast<double>(a.width()) * a.height();
    return std::max({sums[0], sums[1], sums[2]}) / pixels;
}

QStringList topLevelBoxes(const QString& mp4)
{
    QFile f(mp4);
    QStringList boxes;
    if (!f.open(QIODevice::ReadOnly))
        return boxes;
    for (;;) {
        const qint64 start = f.pos();
        const QByteArray head = f.read(8);
        if (head.size() < 8)
            break;
        quint64 size = 0;
        for (int i = 0; i < 4; ++i)
            size = (size << 8) | quint8(head[i]);
        boxes << QString::fromLatin1(head.mid(4, 4));
        if (size == 1) {  // a 64-bit size follows
            size = 0;
            for (char c : f.read(8))
                size = (size << 8) | quint8(c);
        }
        if (size < 8 || !f.seek(start + qint64(size)))
            break;
    }
    return boxes;
}

Match bestMatch(const std::vector<std::int16_t>& track, const std::vector<std::int16_t>& reference, long long expected,
                int range)
{
    Match best{0, -2};
    double refEnergy = 0;
    for (std::int16_t r : reference)
        refEnergy += double(r) * r;
    for (int offset = -range; offset <= range; ++offset) {
        const long long at = expected + offset;
        if (at < 0 || at + static_cast<long long>(reference.size()) > static_cast<long long>(track.size()))
            continue;
        double dot = 0;
        double energy = 0;
        for (std::size_t i = 0; i < reference.size(); ++i) {
            const double t = track[static_cast<std::size_t>(at) + i];
            dot += t * reference[i];
            energy += t * t;
        }
        const double c = energy > 0 && refEnergy > 0 ? dot / std::sqrt(energy * refEnergy) : 0;
        if (c > best.correlation)
            best = {offset, c};
    }
    return best;
}

}  // namespace mirvane::test
