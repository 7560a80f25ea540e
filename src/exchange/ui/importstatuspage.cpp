#include "exchange/ui/importstatuspage.h"

#include "controls/designlayout.h"
#include "controls/plainlabel.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

namespace {
constexpr int RepaintMs = 100;
constexpr int PendingRole = Qt::UserRole + 1; // written, not landed yet
}

ImportStatusPage::ImportStatusPage(QWidget *parent) : QWidget(parent)
{
    const QSize design(409, 216);
    auto *layout = new DesignLayout(design, this);

    m_grid = new QTreeWidget(this);
    m_grid->setColumnCount(2);
    m_grid->setRootIsDecorated(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setColumnWidth(0, 245 * logicalDpiX() / 96);
    m_grid->setColumnWidth(1, 100 * logicalDpiX() / 96);
    layout->addWidget(m_grid, QRect(8, 8, 393, 170), {}, DesignLayout::Across::Stretch);

    m_importing = plainLabel(new QLabel(this));
    layout->addWidget(m_importing, QRect(8, 189, 60, 16));
    m_progress = new QProgressBar(this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress, QRect(72, 188, 329, 18), Qt::Vertical, DesignLayout::Across::Stretch);
    setTexts(QStringLiteral("Record"), QStringLiteral("Status"), QStringLiteral("Importing:"), QStringLiteral("Imported"),
             QStringLiteral("Failed"), QStringLiteral("Pending"));
    m_sinceShown.start();
}

void ImportStatusPage::setTexts(const QString &record, const QString &status, const QString &importing,
                                const QString &importedText, const QString &failedText, const QString &pendingText)
{
    m_grid->setHeaderLabels({record, status});
    m_importing->setText(importing);
    m_importedText = importedText;
    m_failedText = failedText;
    m_pendingText = pendingText;
}

void ImportStatusPage::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = std::max(minimum, maximum);
    flushWhenDue();
}

void ImportStatusPage::setPosition(int position)
{
    m_position = position;
    flushWhenDue();
}

void ImportStatusPage::addStatus(const QString &what, bool imported)
{
    m_pending.append({what, imported});
    flushWhenDue();
}

void ImportStatusPage::addRow(const QString &what, const QString &status)
{
    flush();
    m_grid->addTopLevelItem(new QTreeWidgetItem(QStringList{what, status}));
}

void ImportStatusPage::settle(bool landed)
{
    flush();
    if (m_pendingRows == 0)
        return;
    const QString &text = landed ? m_importedText : m_failedText;
    m_grid->setUpdatesEnabled(false);
    for (int i = m_grid->topLevelItemCount() - 1; i >= 0 && m_pendingRows > 0; --i) {
        QTreeWidgetItem *item = m_grid->topLevelItem(i);
        if (!item->data(1, PendingRole).toBool())
            continue;
        item->setData(1, PendingRole, QVariant());
        item->setText(1, text);
        --m_pendingRows;
    }
    m_grid->setUpdatesEnabled(true);
}

void ImportStatusPage::flushWhenDue()
{
    if (m_sinceShown.elapsed() >= RepaintMs)
        flush();
}

void ImportStatusPage::flush()
{
    if (!m_pending.isEmpty()) {
        QList<QTreeWidgetItem *> items;
        items.reserve(m_pending.size());
        for (const Row &row : std::as_const(m_pending)) {
            auto *item = new QTreeWidgetItem(QStringList{row.what, row.imported ? m_pendingText : m_failedText});
            if (row.imported) {
                item->setData(1, PendingRole, true);
                ++m_pendingRows;
            }
            items.append(item);
        }
        m_grid->addTopLevelItems(items);
        m_grid->scrollToBottom();
        m_pending.clear();
    }
    m_progress->setRange(m_minimum, m_maximum);
    m_progress->setValue(std::clamp(m_position, m_minimum, m_maximum));
    m_sinceShown.restart();
}
