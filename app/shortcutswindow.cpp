#include "app/shortcutswindow.h"

#include "app/keymap.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mirvane {

namespace {

// Room the frame, the margins and the Close row take around the table.
constexpr int ROOM_AROUND = 120;

}  // namespace

CShortcutsWindow::CShortcutsWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("shortcutsWindow"));
    setWindowTitle(tr("Keyboard Shortcuts"));
    setAccessibleName(windowTitle());
    setAccessibleDescription(
        tr("The keys of the board window and the menus' shortcuts"));
    // Not modal: the board keeps its keys while the list is open.
    setModal(false);

    const std::vector<KeyMapRow> rows = keyMap();
    auto* table = new QTableWidget(static_cast<int>(rows.size()), 2, this);
    table->setObjectName(QStringLiteral("keyTable"));
    table->setAccessibleName(tr("Keys and what they do"));
    table->setHorizontalHeaderLabels({tr("Keys"),
                                      tr("What they do")});
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Tab leaves the list for the Close button instead of walking its cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(true);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(rows[static_cast<std::size_t>(r)].keys));
        table->setItem(r, 1, new QTableWidgetItem(rows[static_cast<std::size_t>(r)].what));
    }

    // The whole list at once: the columns as wide as their texts where the
    // screen allows, the descriptions wrapped where it does not, and only then
    // the rows' heights, which depend on the widths.
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(1024, 768);
    table->resizeColumnsToContents();
    const int keysWidth = table->columnWidth(0);
    const int widest = std::max(200, available.width() - ROOM_AROUND - keysWidth);
    table->setColumnWidth(1, std::min(table->columnWidth(1), widest));
    table->resizeRowsToContents();
    int height = table->horizontalHeader()->sizeHint().height() + 2 * table->frameWidth();
    for (int r = 0; r < table->rowCount(); ++r)
        height += table->rowHeight(r);
    const int width = keysWidth + table->columnWidth(1) + 2 * table->frameWidth();
    table->setMinimumSize(width, std::min(height, available.height() - ROOM_AROUND));
    table->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table);
    layout->addWidget(buttons);
    resize(sizeHint());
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
