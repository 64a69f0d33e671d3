#include "model/board.h"
#include "model/palette.h"

#include <gtest/gtest.h>

#include <memory>

namespace mirvane {
namespace {

Event pictureEvent(std::shared_ptr<QImage> picture)
{
    Event e;
    e.kind = EVENTKIND_IMAGE;
    e.phase = EVENTPHASE_DOWN;
    e.setImage(std::move(picture));
    return e;
}

TEST(EventPicture, AppendedCopyOwnsAndReleasedWorkingRecordOnlyObserves)
{
    auto picture = std::make_shared<QImage>(4, 3, QImage::Format_RGB32);
    std::weak_ptr<QImage> alive = picture;
    Board board;
    {
        Event working = pictureEvent(std::move(picture));
        board.append(working);
        working.releaseImage();
        EXPECT_EQ(working.imageReleased, 1);
        EXPECT_EQ(board[0].imageReleased, 0);
        EXPECT_EQ(working.image.get().get(), board[0].image.get().get());
    }
    // The released working record is gone: the board's copy keeps the picture.
    ASSERT_FALSE(alive.expired());
    EXPECT_EQ(board[0].image.get()->width(), 4);
}

TEST(EventPicture, DestroyingTheOwnerLeavesObserversWithNoPictureInsteadOfADanglingOne)
{
    auto picture = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    std::weak_ptr<QImage> alive = picture;
    Event observer;
    {
        Event owner = pictureEvent(std::move(picture));
        observer = owner;
        observer.releaseImage();
    }
    EXPECT_TRUE(alive.expired());
    EXPECT_FALSE(observer.image);
    EXPECT_EQ(observer.image.get(), nullptr);
}

TEST(EventPicture, CopiesOfAnOwnerDestroyedInAnyOrderFreeThePictureOnce)
{
    auto picture = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    std::weak_ptr<QImage> alive = picture;
    auto a = std::make_unique<Event>(pictureEvent(std::move(picture)));
    auto b = std::make_unique<Event>(*a);
    a.reset();
    EXPECT_FALSE(alive.expired());
    b.reset();
    EXPECT_TRUE(alive.expired());
}

TEST(Board, RemovingARunDestroysItsPicturesAndClosesTheGapInOrder)
{
    Board board;
    auto picture = std::make_shared<QImage>(2, 2, QImage::Format_RGB32);
    std::weak_ptr<QImage> alive = picture;
    for (int i = 0; i < 6; ++i) {
        Event e;
        e.x = i;
        if (i == 2) {
            e = pictureEvent(picture);
            e.x = i;
        }
        board.append(e);
    }
    picture.reset();
    ASSERT_FALSE(alive.expired());

    board.removeRun(1, 3);
    EXPECT_TRUE(alive.expired());
    ASSERT_EQ(board.count(), 3);
    EXPECT_EQ(board[0].x, 0);
    EXPECT_EQ(board[1].x, 4);
    EXPECT_EQ(board[2].x, 5);

    board.removeRun(2, 10);  // clipped to the board
    EXPECT_EQ(board.count(), 2);
    board.removeAll();
    EXPECT_TRUE(board.isEmpty());
}

TEST(Palette, PenTableIsWidthClassTimesTenPlusColour)
{
    const auto pens = makePens();
    struct Row {
        int index;
        std::uint32_t color;
        int width;
    };
    const Row rows[] = {
        {0, 0xffffff, 1}, {1, 0x000000, 1}, {4, 0xfa0000, 1}, {12, 0x0000ff, 3},
        {19, 0x00ffff, 3}, {23, 0x00d200, 8}, {29, 0x00ffff, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(pens[r.index].color, r.color);
        EXPECT_EQ(pens[r.index].width, r.width);
        EXPECT_FALSE(pens[r.index].dashed);
    }
    EXPECT_EQ(makeDashedPen(), (Pen{0x000000, 1, true}));
    // Red is in the low byte.
    EXPECT_EQ(redOf(PALETTE[6]), 190);
    EXPECT_EQ(greenOf(PALETTE[6]), 100);
    EXPECT_EQ(blueOf(PALETTE[6]), 0);
}

}  // namespace
}  // namespace mirvane
