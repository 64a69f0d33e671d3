// The pixels a board is drawn into, held to hashes recorded once: any change
// to how boards are drawn, whatever its route, shows here as a changed row.

#include "tests/render/renderhashrows.h"
#include "render/imagecanvas.h"
#include "view/boardrenderer.h"
#include "view/displaystate.h"
#include "viewfakes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mirvane {
namespace {

TEST(RenderHashes, EachDrawingOfTheBoardKeepsItsRecordedPixels)
{
    for (const test::RenderHashRow& row : test::RENDER_HASH_ROWS) {
        SCOPED_TRACE(testing::Message() << "frame " << row.frame << " " << row.size.width() << "x"
                                        << row.size.height() << " zoom " << row.zoom << " at " << row.originX << ","
                                        << row.originY << " sub-window " << row.subWindow << " smooth " << row.smooth);
        test::BoardFixture f;
        test::fillHashBoard(f.board());
        display::zoomOn = row.zoom;
        display::subWindowOn = row.subWindow;
        ImageCanvas canvas(row.size);
        canvas.setAntialiasing(row.smooth);
        test::RecordingClient client;
        client.size = row.size;
        BoardRenderer renderer(f.doc, canvas, client);
        renderer.originX = row.originX;
        renderer.originY = row.originY;
        renderer.clearBoard();
        renderer.renderRange(0, row.frame);
        EXPECT_EQ(test::pixelHash(canvas.image()), row.hash);
        if (const char* dump = std::getenv("MIRVANE_DUMP_RENDER"))
            canvas.image().save(QString::fromUtf8(dump) + QString::number(&row - test::RENDER_HASH_ROWS)
                                + QStringLiteral(".png"));
    }
}

}  // namespace
}  // namespace mirvane
