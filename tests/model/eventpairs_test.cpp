#include "model/board.h"
#include "model/eventpairs.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>

namespace mirvane {
namespace {

// The table the web page's player is held to as well.
QJsonObject pairsTable()
{
    QFile file(QStringLiteral(MIRVANE_EVENTPAIRS_TABLE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// A kind or phase by its name, or a number for one outside the tables.
int codeOf(const QString& token, const std::map<QString, int>& names)
{
    if (const auto it = names.find(token); it != names.end())
        return it->second;
    bool number = false;
    const int v = token.toInt(&number);
    if (!number)
        ADD_FAILURE() << "the table names no such kind or phase: " << token.toStdString();
    return v;
}

const std::map<QString, int> kKinds = {
    {"PEN", EVENTKIND_PEN},           {"THICKPEN", EVENTKIND_THICKPEN},   {"LINE", EVENTKIND_LINE},
    {"CIRCLE", EVENTKIND_CIRCLE},     {"GRID", EVENTKIND_GRID},           {"ERASE", EVENTKIND_ERASE},
    {"POINTER", EVENTKIND_POINTER},   {"THICKLINE", EVENTKIND_THICKLINE}, {"LINESTART", EVENTKIND_LINESTART},
    {"ANCHOR", EVENTKIND_ANCHOR},     {"ENDMARK", EVENTKIND_ENDMARK},     {"THICKCIRCLE", EVENTKIND_THICKCIRCLE},
    {"IMAGE", EVENTKIND_IMAGE},
};
const std::map<QString, int> kPhases = {
    {"NONE", EVENTPHASE_NONE}, {"DOWN", EVENTPHASE_DOWN}, {"DRAG", EVENTPHASE_DRAG}, {"UP", EVENTPHASE_UP}};

TEST(EventPairs, EveryEventOfTheTableJoinsTheEarlierEventItNames)
{
    const QJsonArray cases = pairsTable().value("cases").toArray();
    ASSERT_FALSE(cases.isEmpty()) << "no cases in " << MIRVANE_EVENTPAIRS_TABLE;
    for (const QJsonValue& c : cases) {
        const QJsonObject row = c.toObject();
        SCOPED_TRACE(row.value("what").toString().toStdString());
        const QJsonArray events = row.value("events").toArray();
        const QJsonArray partners = row.value("partners").toArray();
        ASSERT_EQ(events.size(), partners.size());
        Board board;
        for (const QJsonValue& v : events) {
            const QStringList parts = v.toString().split(QLatin1Char(' '));
            ASSERT_EQ(parts.size(), 2) << v.toString().toStdString();
            // Points far apart and in black: only kind and phase may decide.
            board.append(makeEvent(0, codeOf(parts[0], kKinds), codeOf(parts[1], kPhases), 100 * board.count(),
                                   50, 1));
        }
        for (int i = 0; i < board.count(); ++i)
            EXPECT_EQ(partnerOf(board, i), partners[i].toInt()) << "Event " << i << ", "
                                                                << events[i].toString().toStdString();
        EXPECT_EQ(partnerOf(board, -1), -1);
        EXPECT_EQ(partnerOf(board, board.count()), -1);
    }
}

TEST(EventPairs, ThickKindsAreThoseOfTheTable)
{
    const QJsonArray rows = pairsTable().value("thickness").toArray();
    ASSERT_FALSE(rows.isEmpty());
    for (const QJsonValue& v : rows) {
        const QJsonArray row = v.toArray();
        const QString kind = row[0].toString();
        EXPECT_EQ(isThick(codeOf(kind, kKinds)), row[1].toBool()) << kind.toStdString();
    }
}

TEST(EventPairs, ACircleRadiusIsTheRadiusPointsXLessTheCentresExactOrWrappedTo32Bits)
{
    struct Case {
        std::int32_t radiusX;
        std::int32_t centreX;
        std::int64_t exact;
        std::int32_t wrapped;
    };
    const Case cases[] = {
        {1300, 1000, 300, 300},
        {1000, 1300, -300, -300},
        {1000, 1000, 0, 0},
        {INT_MAX, INT_MIN, 4294967295LL, -1},
        {INT_MIN, INT_MAX, -4294967295LL, 1},
        {INT_MIN, 1, -2147483649LL, INT_MAX},
        {1000 + 1000000000, 1000, 1000000000, 1000000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radiusX << " - " << c.centreX);
        const Event radius = makeEvent(0, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, c.radiusX, 7, 1);
        const Event centre = makeEvent(0, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, c.centreX, -7, 1);
        EXPECT_EQ(exactCircleRadius(radius, centre), c.exact);
        EXPECT_EQ(circleRadius(radius, centre), c.wrapped);
    }
}

}  // namespace
}  // namespace mirvane
