#pragma once

// The one HTML file of a lecture: the page, the player's style and script,
// the lecture's data and its sound, behind a policy that lets the page load
// nothing but what it holds.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstddef>

namespace mirvane {

struct WebPageContent {
    QString title;         // shown as text
    QJsonObject lecture;   // what the player reads
    QByteArray soundMp3;
};

QByteArray webPage(const WebPageContent& content);

// The same page for a writer that puts the sound in as it comes: the page
// is head, then the sound's text, then tail. content.soundMp3 is not read.
struct WebPageAround {
    QByteArray head;
    QByteArray tail;
};
WebPageAround webPageAroundSound(const WebPageContent& content);

// The sound's text made a piece of MP3 at a time: what append gives, then
// what end gives, is the text of all the pieces together.
class SoundText {
public:
    QByteArray append(const char* data, std::size_t size);
    QByteArray end();

private:
    QByteArray carry_;  // the bytes after the last whole group of three
};

// Text as it may stand in HTML, as content or in a quoted attribute.
QByteArray htmlEscaped(const QString& text);
// JSON that cannot end the script block it stands in, nor open a comment there.
QByteArray jsonForScriptBlock(const QJsonObject& object);

}  // namespace mirvane
