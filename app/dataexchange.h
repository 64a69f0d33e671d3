#pragma once

// Moving a dialog's int fields to and from its controls: radio groups as the
// index of the checked button, edit boxes as integers with a range check.
// A box that refuses its text stops the exchange with a message, and the
// focus goes back to it so the user can correct it at once. The message is
// a warning through the program's prompts.

#include <QCoreApplication>
#include <QString>

class QButtonGroup;
class QLineEdit;
class QWidget;

namespace mirvane {

// The integer in text as the platform's edit boxes read one: optional
// surrounding blanks, an optional sign, decimal digits. False for anything
// else. Digits beyond the range of int saturate, so they fail any range
// check instead of reading as "not an integer".
bool parseInteger(const QString& text, int* value);

class DataExchange {
    Q_DECLARE_TR_FUNCTIONS(DataExchange)

public:
    // saving: controls into fields (OK); otherwise fields into controls (opening).
    explicit DataExchange(bool saving) : saving_(saving) {}

    bool saving() const { return saving_; }

    // -1 stands for no button checked; the buttons' ids are their indexes.
    void radio(QButtonGroup& group, int& field);
    // On the way in, false when the text is not an integer within min..max:
    // the message is shown, the box gets the focus with its text selected,
    // and field keeps what it held. Later controls must not be read then.
    bool integer(QLineEdit& edit, int& field, int min, int max);

private:
    bool saving_;
};

}  // namespace mirvane
