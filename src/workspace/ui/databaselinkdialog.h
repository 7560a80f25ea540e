#pragma once

#include "controls/dropdowncalendar.h"
#include "shell/recordhooks.h"

#include <QDialog>

class AppContext;
class DateField;
class DialogButton;
class HelpService;
class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;

// "Link to Database Entry": picks the record an internal link names. Appointments are listed for
// one day (a series once) or all of them; the other kinds list their items, never folders. Each
// use starts afresh: no kind chosen, the date filter on at today, an empty list.
class DatabaseLinkDialog : public QDialog
{
    Q_OBJECT
public:
    DatabaseLinkDialog(AppContext &context, const HelpService *help, QWidget *parent = nullptr);

    // The picked record after OK.
    std::optional<PickedRecord> picked() const { return m_picked; }

    QComboBox *kindBox() const { return m_kind; }
    QCheckBox *filterBox() const { return m_filter; }
    DateField *dateField() const { return m_date; }
    QTableWidget *list() const { return m_list; }
    DialogButton *okButton() const { return m_ok; }

    // Chooses the list's row and runs OK, as a double click on it does.
    void chooseRow(int row);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void translateTexts();
    void refill();
    void dateChanged();
    void accept() override;

    AppContext &m_context;
    QLabel *m_databaseLabel;
    QComboBox *m_kind;
    QCheckBox *m_filter;
    DateField *m_date;
    QTableWidget *m_list;
    DialogButton *m_ok;
    DialogButton *m_cancel;
    std::optional<PickedRecord> m_picked;
    bool m_refilling = false;
};

// The record picker of the link dialogs: a DatabaseLinkDialog centred over the asking window.
class DatabaseLinkPicker final : public RecordPicker
{
public:
    DatabaseLinkPicker(AppContext &context, const HelpService *help) : m_context(context), m_help(help) {}
    std::optional<PickedRecord> pickRecord(QWidget *over) override;

private:
    AppContext &m_context;
    const HelpService *m_help;
};
