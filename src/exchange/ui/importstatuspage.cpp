/*
 * Stores the rows of the import status grid in compact form and gathers progress reports so that
 * grid and bar are redrawn in batches. Reports land in m_pending or in the range and position
 * fields, and flushWhenDue() hands them to the model and the bar once StatusRepaintMs has passed
 * since the last flush. Written rows enter the model as Pending, and settle() later turns them
 * into Imported or Failed. Both settle() and addRow() flush first, so that gathered rows keep
 * their place in the order of reports.
 */
#include "exchange/ui/importstatuspage.h"

#include "controls/designlayout.h"
#include "controls/leaveontab.h"
#include "controls/plainlabel.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableView>

namespace {
constexpr int StatusRepaintMs = 100;
}

void ImportStatusModel::setTexts(const QString &record, const QString &status, const QString &importedText,
                                 const QString &failedText, const QString &pendingText)
{
    m_header[0] = record;
    m_header[1] = status;
    m_statusTexts[Pending] = pendingText;
    m_statusTexts[Imported] = importedText;
    m_statusTexts[Failed] = failedText;
    // Rows hold a status byte and no status text, so a change of language needs just a redraw of
    // the headers and of column 1. With no rows the last index would be invalid, hence the check.
    emit headerDataChanged(Qt::Horizontal, 0, 1);
    if (!m_status.isEmpty())
        emit dataChanged(index(0, 1), index(int(m_status.size()) - 1, 1));
}

void ImportStatusModel::append(const QList<std::pair<QString, Status>> &rows, const QString &own)
{
    if (rows.isEmpty())
        return;
    // Looked up at the first Own row of the call and then reused, since the rows of one call share
    // the text in `own`. A text used before keeps its old index.
    qsizetype ownIndex = -1;
    const int first = int(m_status.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (const auto &[text, status] : rows) {
        const QByteArray utf8 = text.toUtf8();
        m_texts.appendCell(utf8.constData(), utf8.size());
        m_texts.endRow();
        if (status == Own) {
            if (ownIndex < 0) {
                ownIndex = m_ownTexts.indexOf(own);
                if (ownIndex < 0) {
                    ownIndex = m_ownTexts.size();
                    m_ownTexts.append(own);
                }
            }
            // Own is 3, so text 0 is stored as 3 and text 2 as 5. The index is capped at 252 to
            // keep the sum within a byte; texts from 252 on therefore show text 252.
            m_status.append(char(Own + std::min<qsizetype>(ownIndex, 255 - Own)));
        } else {
            // Remembers where settle() has to begin, which spares it a scan of the settled rows
            // before.
            if (status == Pending && m_firstPending < 0)
                m_firstPending = m_status.size();
            m_status.append(char(status));
        }
    }
    endInsertRows();
}

// Walks from the first pending row to the end and changes the Pending ones alone. With Failed,
// Pending, Failed, Pending and landed true, the scan starts at row 1 and leaves Failed, Imported,
// Failed, Imported.
void ImportStatusModel::settle(bool landed)
{
    if (m_firstPending < 0)
        return;
    const char to = char(landed ? Imported : Failed);
    for (qsizetype i = m_firstPending; i < m_status.size(); ++i) {
        if (m_status.at(i) == char(Pending))
            m_status[i] = to;
    }
    emit dataChanged(index(int(m_firstPending), 1), index(int(m_status.size()) - 1, 1));
    m_firstPending = -1;
}

QString ImportStatusModel::statusText(int row) const
{
    if (row < 0 || row >= m_status.size())
        return {};
    // Plain char can be signed, so a stored value above 127 would come out negative without the
    // cast and pick the wrong text.
    const auto status = quint8(m_status.at(row));
    return status < Own ? m_statusTexts[status] : m_ownTexts.value(status - Own);
}

int ImportStatusModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_status.size());
}

int ImportStatusModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 2; }

QVariant ImportStatusModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return index.column() == 0 ? text(index.row()) : statusText(index.row());
}

QVariant ImportStatusModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section > 1)
        return {};
    return m_header[section];
}

ImportStatusPage::ImportStatusPage(QWidget *parent) : QWidget(parent)
{
    const QSize design(409, 216);
    auto *layout = new DesignLayout(design, this);

    m_grid = new QTableView(this);
    leaveOnTab(m_grid);
    m_grid->setModel(&m_rows);
    m_grid->setShowGrid(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    // The design sizes are for 96 dpi: 18 pixels there become 27 at 144 dpi.
    m_grid->verticalHeader()->setDefaultSectionSize(18 * logicalDpiY() / 96);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    // Starts the clock before the first report, since flushWhenDue() reads the elapsed time.
    m_sinceShown.start();
}

void ImportStatusPage::setTexts(const QString &record, const QString &status, const QString &importing,
                                const QString &importedText, const QString &failedText, const QString &pendingText)
{
    m_rows.setTexts(record, status, importedText, failedText, pendingText);
    m_importing->setText(importing);
}

void ImportStatusPage::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, because std::clamp() in flush() needs ordered
    // bounds.
    m_maximum = std::max(minimum, maximum);
    // The range is about one row a record: a byte each, without the room doubling leaves.
    m_rows.reserve(std::min(m_maximum - m_minimum, 1 << 26));
    flushWhenDue();
}

void ImportStatusPage::setPosition(int position)
{
    m_position = position;
    flushWhenDue();
}

void ImportStatusPage::addStatus(const QString &what, bool imported)
{
    // A written row is pending until the run's transaction settles.
    m_pending.append({what, imported ? ImportStatusModel::Pending : ImportStatusModel::Failed});
    flushWhenDue();
}

void ImportStatusPage::addRow(const QString &what, const QString &status)
{
    // Rows gathered earlier go in first, otherwise this one would appear above them.
    flush();
    m_rows.append({{what, ImportStatusModel::Own}}, status);
}

void ImportStatusPage::settle(bool landed)
{
    // Rows still waiting in m_pending would otherwise enter the model after the settling and stay
    // Pending.
    flush();
    m_rows.settle(landed);
}

void ImportStatusPage::flushWhenDue()
{
    if (m_sinceShown.elapsed() >= StatusRepaintMs)
        flush();
}

void ImportStatusPage::flush()
{
    if (!m_pending.isEmpty()) {
        m_rows.append(m_pending);
        m_grid->scrollToBottom();
        m_pending.clear();
    }
    // The range goes in before the value, as the bar does not take a value outside its current
    // range. A range of 0 to 0 makes it a busy bar.
    m_progress->setRange(m_minimum, m_maximum);
    m_progress->setValue(std::clamp(m_position, m_minimum, m_maximum));
    m_sinceShown.restart();
}
