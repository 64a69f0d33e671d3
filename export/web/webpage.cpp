#include "export/web/webpage.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace mirvane {

namespace {

QByteArray resource(const char* name)
{
    QFile file(QStringLiteral(":/web/") + QLatin1String(name));
    // Compiled into the program: missing only if the build is broken.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the web player's %s is missing from the build", name);
    return file.readAll();
}

QByteArray sha256Source(const QByteArray& text)
{
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

// Only our own script and style run; pictures come from data addresses and
// the sound from the blob the script makes of its block; nothing else loads.
QByteArray contentPolicy(const QByteArray& script, const QByteArray& style)
{
    return "default-src 'none'; script-src " + sha256Source(script) + "; style-src " + sha256Source(style)
           + "; img-src data:; media-src blob:; base-uri 'none'; form-action 'none'";
}

}  // namespace

QByteArray htmlEscaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")).toUtf8();
}

QByteArray jsonForScriptBlock(const QJsonObject& object)
{
    // Outside strings JSON has none of these characters, inside them \u
    // escapes mean the same: "</script>" and "<!--" can never form.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    json.replace('<', "\\u003c").replace('>', "\\u003e").replace('&', "\\u0026");
    return json;
}

QByteArray webPage(const WebPageContent& content)
{
    const WebPageAround around = webPageAroundSound(content);
    const QByteArray sound = content.soundMp3.toBase64();
    QByteArray out;
    out.reserve(around.head.size() + sound.size() + around.tail.size());
    out.append(around.head).append(sound).append(around.tail);
    return out;
}

WebPageAround webPageAroundSound(const WebPageContent& content)
{
    const QByteArray page = resource("page.html");
    const QByteArray script = resource("player.js");
    const QByteArray style = resource("player.css");
    const QByteArray lecture = jsonForScriptBlock(content.lecture);

    WebPageAround around;
    QByteArray* out = &around.head;
    out->reserve(page.size() + script.size() + style.size() + lecture.size() + 4096);
    // One pass over the template: text put in is never searched again.
    qsizetype at = 0;
    while (at < page.size()) {
        const qsizetype open = page.indexOf("{{", at);
        const qsizetype close = open < 0 ? -1 : page.indexOf("}}", open + 2);
        if (close < 0) {
            out->append(page.mid(at));
            break;
        }
        out->append(page.mid(at, open - at));
        const QByteArray name = page.mid(open + 2, close - open - 2);
        if (name == "TITLE")
            out->append(htmlEscaped(content.title));
        else if (name == "POLICY")
            out->append(contentPolicy(script, style));
        else if (name == "STYLE")
            out->append(style);
        else if (name == "SCRIPT")
            out->append(script);
        else if (name == "LECTURE")
            out->append(lecture);
        else if (name == "SOUND" && out == &around.head)
            out = &around.tail;
        else
            qFatal("the web page template names an unknown part {{%s}}", name.constData());
        at = close + 2;
    }
    if (out != &around.tail)
        qFatal("the web page template has no place for the sound");
    return around;
}

QByteArray SoundText::append(const char* data, std::size_t size)
{
    // Base64 turns each three bytes into four characters on their own: the
    // bytes after the last whole group wait for the next piece.
    QByteArray text;
    if (!carry_.isEmpty()) {
        const std::size_t fill = std::min<std::size_t>(3 - static_cast<std::size_t>(carry_.size()), size);
        carry_.append(data, static_cast<qsizetype>(fill));
        data += fill;
        size -= fill;
        if (carry_.size() < 3)
            return text;
        text = std::exchange(carry_, QByteArray()).toBase64();
    }
    const std::size_t whole = size / 3 * 3;
    text.append(QByteArray::fromRawData(data, static_cast<qsizetype>(whole)).toBase64());
    carry_.append(data + whole, static_cast<qsizetype>(size - whole));
    return text;
}

QByteArray SoundText::end()
{
    return std::exchange(carry_, QByteArray()).toBase64();
}

}  // namespace mirvane
