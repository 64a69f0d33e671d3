#include "model/event.h"

namespace mirvane {

namespace {

struct StoredPicture {
    QImage image;
    QByteArray fileBytes;
};

}  // namespace

EventPicture::EventPicture(QImage decoded, QByteArray fileBytes)
{
    auto stored = std::make_shared<StoredPicture>(StoredPicture{std::move(decoded), std::move(fileBytes)});
    bytes_ = std::shared_ptr<const QByteArray>(stored, &stored->fileBytes);
    owned_ = std::shared_ptr<QImage>(stored, &stored->image);
    seen_ = owned_;
}

QByteArray EventPicture::fileBytes() const
{
    const std::shared_ptr<const QByteArray> bytes = bytes_.lock();
    return bytes ? *bytes : QByteArray();
}

void Event::setImage(std::shared_ptr<QImage> picture)
{
    image = EventPicture(std::move(picture));
    imageReleased = 0;
}

void Event::setImage(EventPicture picture)
{
    image = std::move(picture);
    imageReleased = 0;
}

void Event::releaseImage()
{
    image.release();
    imageReleased = 1;
}

}  // namespace mirvane
