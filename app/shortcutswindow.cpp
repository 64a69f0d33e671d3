#include "app/shortcutswindow.h"

#include "app/keymap.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mirvane {

CShortcutsWindow::CShortcutsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("shortcutsWindow"));
    setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
    // Not modal: the board keeps its keys while the list is open.
    setModal(false);

    const std::span<const KeyMapRow> rows = keyMap();
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table->setObjectName(QStringLiteral("keyTable"));
    table->setHorizontalHeaderLabels({QStringLiteral("Keys"), QStringLiteral("What they do")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setWordWrap(true);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QString::fromUtf8(rows[static_cast<std::size_t>(r)].keys)));
        table->setItem(r, 1, new QTableWidgetItem(QString::fromUtf8(rows[static_cast<std::size_t>(r)].what)));
    }
    table->resizeColumnToContents(0);
    table->horizontalHeader()->setStretchLastSection(true);
    table->resizeRowsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(720, 420);
}

CShortcutsWindow* CShortcutsWindow::showFor(QWidget* mainWindow)
{
    auto* window = mainWindow->findChild<CShortcutsWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new CShortcutsWindow(mainWindow);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

}  // namespace mirvane
