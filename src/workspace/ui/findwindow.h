#pragma once

#include "data/recordkind.h"
#include "shell/translatable.h"
#include "shell/ui/mainwindowhooks.h"
#include "workspace/recordsearch.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class AppContext;
class DialogButton;
class HelpService;
class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QTableWidget;
class QTimer;

// "Find": searches one kind of record for a text and lists the hits; a click on a hit's picture
// shows it in the main window, a double click on its title opens its editor. A window of its own
// (with its own taskbar entry), freed when closed. The search runs in slices on the GUI thread so
// the progress shows; closing the window stops it.
class FindWindow : public QWidget, public Translatable
{
    Q_OBJECT
public:
    // Open by ID in the main window.
    using ShowRecord = std::function<void(RecordKind kind, qint64 id)>;

    FindWindow(AppContext &context, const HelpService *help, ShowRecord showRecord);
    ~FindWindow() override;

    // The main window's Find: Search in by the page (0 appointments .. 3 notes; -1 keeps it) and
    // no results; everything else stays as it was.
    void prepare(int kindIndex);
    // The Find button.
    void find();
    bool isSearching() const { return m_search != nullptr; }

    // Shows the hit of a row in the main window, or opens its editor.
    void showHit(int row);
    void openHit(int row);

    QComboBox *textBox() const { return m_text; }
    QComboBox *kindBox() const { return m_kind; }
    QCheckBox *caseBox() const { return m_case; }
    QCheckBox *descriptionBox() const { return m_description; }
    QCheckBox *fieldsBox() const { return m_fields; }
    QLabel *resultLabel() const { return m_resultLabel; }
    QTableWidget *results() const { return m_results; }
    DialogButton *findButton() const { return m_find; }
    int hitCount() const;

    void translateTexts() override;

signals:
    void searchFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void kindChanged();
    void runSlice();
    void endSearch();
    void addHits(int from);
    void clearResults();
    RecordKind kindAt(int index) const;

    AppContext &m_context;
    const HelpService *m_help;
    ShowRecord m_showRecord;
    QComboBox *m_text = nullptr;
    QComboBox *m_kind = nullptr;
    QCheckBox *m_case = nullptr;
    QCheckBox *m_description = nullptr;
    QCheckBox *m_fields = nullptr;
    QLabel *m_textLabel = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLabel *m_resultLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QTableWidget *m_results = nullptr;
    DialogButton *m_find = nullptr;
    DialogButton *m_close = nullptr;
    QTimer *m_slices = nullptr;
    std::unique_ptr<RecordSearch> m_search;
    RecordKind m_searchedKind = RecordKind::Appointment;
    bool m_resultShown = false;
};

// File > Find..., Ctrl+F and the pages' Find pictures: one Find window at a time, made on first
// use and centred on the main window at every opening. Today goes on to `others`.
class FindWindows final : public FindTodayCommands
{
public:
    FindWindows(AppContext &context, const HelpService *help, QWidget *mainWindow, FindWindow::ShowRecord showRecord,
                FindTodayCommands &others);
    ~FindWindows() override;

    void openFind(int kindIndex) override;
    void openToday() override { m_others.openToday(); }
    void openTodayAt(const QDate &day) override { m_others.openTodayAt(day); }

    // The open window; null when none is open.
    FindWindow *window() const { return m_window; }

private:
    AppContext &m_context;
    const HelpService *m_help;
    QWidget *m_mainWindow;
    FindWindow::ShowRecord m_showRecord;
    FindTodayCommands &m_others;
    QPointer<FindWindow> m_window;
};
