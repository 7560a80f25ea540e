#pragma once

#include "exchange/importprogress.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTreeWidget;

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

    QTreeWidget *statusGrid() const { return m_grid; }
    QProgressBar *progressBar() const { return m_progress; }

private:
    void flushWhenDue();

    QTreeWidget *m_grid;
    QLabel *m_importing;
    QProgressBar *m_progress;
    QString m_importedText;
    QString m_failedText;
    QString m_pendingText;
    int m_pendingRows = 0; // shown rows written but not landed yet
    struct Row
    {
        QString what;
        bool imported;
    };
    QList<Row> m_pending;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    QElapsedTimer m_sinceShown;
};
