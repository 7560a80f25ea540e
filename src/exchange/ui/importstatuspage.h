#pragma once

#include "exchange/delimitedtable.h"
#include "exchange/importprogress.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTableView;

// The rows of the status grid, kept compact for imports of millions of records: each row's text
// as UTF-8 in the blocks of a one-column table, its status a byte.
class ImportStatusModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Status : quint8 { Pending, Imported, Failed, Own };

    using QAbstractTableModel::QAbstractTableModel;

    void setTexts(const QString &record, const QString &status, const QString &importedText,
                  const QString &failedText, const QString &pendingText);
    // Adds rows of these texts and statuses; `own` is the text of status Own.
    void append(const QList<std::pair<QString, Status>> &rows, const QString &own = {});
    // Room for this many rows in all.
    void reserve(int rows) { m_status.reserve(rows); }
    // Every pending row becomes imported or failed.
    void settle(bool landed);

    QString text(int row) const { return m_texts.cell(row, 0); }
    QString statusText(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    DelimitedTable m_texts;
    QByteArray m_status;       // one Status a row, or Own + k for m_ownTexts[k]
    QStringList m_ownTexts;
    qsizetype m_firstPending = -1; // no pending row before it
    QString m_header[2];
    QString m_statusTexts[3];
};

// The importing page: the status grid ("Record", "Status"), "Importing:" and the progress bar.
// Reports are gathered and shown at most every 100 ms, and at once by flush().
class ImportStatusPage : public QWidget, public ImportProgress
{
    Q_OBJECT

public:
    explicit ImportStatusPage(QWidget *parent = nullptr);

    void setTexts(const QString &record, const QString &status, const QString &importing,
                  const QString &importedText, const QString &failedText, const QString &pendingText);

    void setRange(int minimum, int maximum) override;
    void setPosition(int position) override;
    void addStatus(const QString &what, bool imported) override;
    void settle(bool landed) override;
    // A row with a status text of its own, shown at once.
    void addRow(const QString &what, const QString &status);
    // Shows everything reported so far.
    void flush();

    QTableView *statusGrid() const { return m_grid; }
    const ImportStatusModel &statusRows() const { return m_rows; }
    QProgressBar *progressBar() const { return m_progress; }

private:
    void flushWhenDue();

    ImportStatusModel m_rows;
    QTableView *m_grid;
    QLabel *m_importing;
    QProgressBar *m_progress;
    QList<std::pair<QString, ImportStatusModel::Status>> m_pending;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    QElapsedTimer m_sinceShown;
};
