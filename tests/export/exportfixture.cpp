#include "tests/export/exportfixture.h"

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

}  // namespace mirvane::test
