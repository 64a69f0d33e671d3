/*
 * Moves integers between a dialog's fields and its controls, in the direction fixed when the
 * exchange is built. The radio and edit box calls each branch on that direction, so one sequence
 * of calls can serve both opening and saving. On saving, an edit box's text is parsed and then
 * range-checked, and either failure warns the user and leaves the field unwritten.
 */
#include "app/dataexchange.h"

#include "app/prompts.h"
#include "model/applicationname.h"

#include <QCoreApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace mirvane {

namespace {

void refuse(QLineEdit& edit, const QString& text)
{
    prompts().warning(edit.window(), text, APPLICATION_NAME);
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
}

}  // namespace

bool parseInteger(const QString& text, int* value)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // Empty text, blanks or a lone sign end here, with *value left untouched.
    if (i == s.size())
        return false;
    // One past the largest int in magnitude is enough to fail every range.
    constexpr long long LIMIT = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        // Capping at every digit keeps the next multiplication far from overflow: "99999999999"
        // sticks at 2147483648 and comes out as 2147483647.
        magnitude = std::min(magnitude * 10 + (c - u'0'), LIMIT);
    }
    const long long v = negative ? -magnitude : magnitude;
    *value = static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max()));
    return true;
}

void DataExchange::radio(QButtonGroup& group, int& field)
{
    if (saving_) {
        field = group.checkedId();
        return;
    }
    // An exclusive group will not let its checked button go.
    const bool exclusive = group.exclusive();
    group.setExclusive(false);
    // With exclusivity off, a field of -1 matches no index and clears the whole group.
    for (QAbstractButton* button : group.buttons())
        button->setChecked(group.id(button) == field);
    group.setExclusive(exclusive);
}

bool DataExchange::integer(QLineEdit& edit, int& field, int min, int max)
{
    if (!saving_) {
        edit.setText(QString::number(field));
        return true;
    }
    int value = 0;
    if (!parseInteger(edit.text(), &value)) {
        refuse(edit, tr("Please enter an integer."));
        return false;
    }
    if (value < min || value > max) {
        refuse(edit, tr("Please enter an integer between %1 and %2.").arg(min).arg(max));
        return false;
    }
    field = value;
    return true;
}

}  // namespace mirvane
