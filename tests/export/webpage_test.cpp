// The web page written as its sound comes: the page made in parts is the
// page made whole, however the sound arrives in pieces.

#include "export/web/webpage.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <vector>

using namespace mirvane;

namespace {

QByteArray soundBytes(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(static_cast<char>((i * 37 + 11) & 0xff));
    return bytes;
}

// Rows: the lengths of the pieces, as segments of every length modulo three
// come from the encoders, empty ones included.
TEST(WebPageInParts, SoundTextInPiecesIsTheTextOfTheWholeSound)
{
    const std::vector<std::vector<int>> rows = {
        {}, {0}, {1}, {2}, {3}, {1, 1, 1}, {2, 2}, {1, 0, 1}, {5, 7, 1, 0, 2, 3}, {400, 401, 402}, {2, 1, 1, 4, 8},
    };
    for (const std::vector<int>& pieces : rows) {
        int total = 0;
        for (const int n : pieces)
            total += n;
        const QByteArray sound = soundBytes(total);
        SoundText text;
        QByteArray made;
        int at = 0;
        for (const int n : pieces) {
            made += text.append(sound.constData() + at, static_cast<std::size_t>(n));
            at += n;
        }
        made += text.end();
        EXPECT_EQ(made, sound.toBase64()) << "pieces " << testing::PrintToString(pieces);
    }
}

TEST(WebPageInParts, HeadSoundAndTailAreTheWholePage)
{
    WebPageContent content;
    content.title = QStringLiteral("Waves <&> 'tides'");
    content.lecture[QStringLiteral("frames")] = 12;
    content.soundMp3 = soundBytes(1000);
    const WebPageAround around = webPageAroundSound(content);
    EXPECT_EQ(around.head + content.soundMp3.toBase64() + around.tail, webPage(content));
    EXPECT_TRUE(around.head.endsWith("id=\"mp3\">"));
    EXPECT_TRUE(around.tail.startsWith("</script>"));
}

}  // namespace
