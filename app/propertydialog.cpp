#include "app/propertydialog.h"

#include "app/dataexchange.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

namespace mirvane {

PropertyDialog::PropertyDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
}

void PropertyDialog::accept()
{
    DataExchange dx(true);
    if (exchange(dx))
        QDialog::accept();
}

QDialogButtonBox* PropertyDialog::makeButtons(Qt::Orientation orientation)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, orientation, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &PropertyDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PropertyDialog::reject);
    return buttons;
}

QRadioButton* PropertyDialog::addRadio(QButtonGroup& group, const QString& text, const QString& name)
{
    auto* button = new QRadioButton(text, this);
    button->setObjectName(name);
    group.addButton(button, static_cast<int>(group.buttons().size()));
    return button;
}

QLineEdit* PropertyDialog::addIntegerEdit(const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    return edit;
}

void PropertyDialog::chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (previous)
            setTabOrder(previous, w);
        previous = w;
    }
}

// The window system's own show events (restoring from minimised) must not
// overwrite what the user has typed.
void PropertyDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        DataExchange dx(false);
        exchange(dx);
        // Typing replaces a box's value, as the platform's dialogs had it;
        // the box that opens with the keyboard shows that at once.
        for (QLineEdit* edit : findChildren<QLineEdit*>())
            edit->selectAll();
    }
    QDialog::showEvent(event);
}

}  // namespace mirvane
