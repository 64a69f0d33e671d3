#include "tests/export/exportfixture.h"

#include <QFile>
#include <QProcess>

#include <cstring>

namespace mirvane::test {

std::vector<int> codesOf(const std::vector<const Tag*>& tags)
{
    std::vector<int> codes;
    for (const Tag* t : tags)
        codes.push_back(t->code);
    return codes;
}

std::vector<Shape> shapesIn(const std::vector<const Tag*>& frame)
{
    std::vector<Shape> shapes;
    for (const Tag* t : frame)
        if (t->code == 32)
            shapes.push_back(readDefineShape3(*t));
    return shapes;
}

std::vector<Place> placesIn(const std::vector<const Tag*>& frame)
{
    std::vector<Place> places;
    for (const Tag* t : frame)
        if (t->code == 26)
            places.push_back(readPlaceObject2(*t));
    return places;
}

std::optional<Place> placeAtDepth(const std::vector<const Tag*>& frame, int depth)
{
    for (const Place& p : placesIn(frame))
        if (p.depth == depth)
            return p;
    return std::nullopt;
}

std::vector<std::int16_t> decodeWithFfmpeg(const QString& ffmpeg, const QString& file, const QString& raw)
{
    QProcess p;
    p.start(ffmpeg, {"-v", "error", "-nostdin", "-y", "-i", file, "-f", "s16le", "-ac", "1", "-ar", "22050", raw});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile in(raw);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    std::vector<std::int16_t> decoded(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(decoded.data(), bytes.constData(), decoded.size() * 2);
    return decoded;
}

}  // namespace mirvane::test
