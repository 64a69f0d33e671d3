#pragma once

// The one HTML file of a lecture: the page, the player's style and script,
// the lecture's data and its sound, behind a policy that lets the page load
// nothing but what it holds.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace mirvane {

struct WebPageContent {
    QString title;         // shown as text
    QJsonObject lecture;   // what the player reads
    QByteArray soundMp3;
};

QByteArray webPage(const WebPageContent& content);

// Text as it may stand in HTML, as content or in a quoted attribute.
QByteArray htmlEscaped(const QString& text);
// JSON that cannot end the script block it stands in, nor open a comment there.
QByteArray jsonForScriptBlock(const QJsonObject& object);

}  // namespace mirvane
