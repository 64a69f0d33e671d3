#pragma once

// A modal dialog whose caller sets its plain fields, runs exec() and reads
// them back. The fields go into the controls each time it opens and come
// back on OK; Cancel, Escape and the close box leave them alone.

#include <QDialog>

#include <initializer_list>

class QButtonGroup;
class QDialogButtonBox;
class QLineEdit;
class QRadioButton;

namespace mirvane {

class DataExchange;

class PropertyDialog : public QDialog {
public:
    explicit PropertyDialog(QWidget* parent);

    // Stays open when a box refuses its text; the fields read before it keep
    // their new values.
    void accept() override;

protected:
    // Runs every control of the dialog in its fixed order; false as soon as
    // one refuses.
    virtual bool exchange(DataExchange& dx) = 0;

    // OK (the default button) and Cancel, wired to accept and reject.
    QDialogButtonBox* makeButtons(Qt::Orientation orientation);
    // The next button of group, its id being its place in the group.
    QRadioButton* addRadio(QButtonGroup& group, const QString& text, const QString& name);
    // An integer box wide enough for a few digits.
    QLineEdit* addIntegerEdit(const QString& name);
    // Tab moves through widgets in this order.
    static void chainTabOrder(std::initializer_list<QWidget*> widgets);

    void showEvent(QShowEvent* event) override;
};

}  // namespace mirvane
