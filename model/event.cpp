#include "model/event.h"

namespace mirvane {

void Event::setImage(std::shared_ptr<QImage> picture)
{
    image = EventPicture(std::move(picture));
    imageReleased = 0;
}

void Event::releaseImage()
{
    image.release();
    imageReleased = 1;
}

}  // namespace mirvane
