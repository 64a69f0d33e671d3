#include "cli/optionvalues.h"

#include <QRegularExpression>

namespace mirvane::cli {

bool parseInt(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

bool parseSize(const QString& text, int maxSide, QSize* size)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+)x([0-9]+)$"));
    const QRegularExpressionMatch m = form.match(text);
    int w = 0;
    int h = 0;
    if (!m.hasMatch() || !parseInt(m.captured(1), &w) || !parseInt(m.captured(2), &h) || w < 1 || h < 1 ||
        w > maxSide || h > maxSide)
        return false;
    *size = QSize(w, h);
    return true;
}

}  // namespace mirvane::cli
