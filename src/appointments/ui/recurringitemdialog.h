#pragma once

#include <QDialog>

class DialogButton;
class HelpService;
class QLabel;
class QRadioButton;

// The question before a recurring appointment is opened or deleted: this occurrence or the whole
// series. It only answers; the caller splits, deletes or opens.
class RecurringItemDialog : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Open, Delete };
    enum class Choice { Occurrence, Series, Cancelled };

    // `occurrenceAvailable` false: the series occurs on no picked day, so only the series can be
    // chosen.
    RecurringItemDialog(Mode mode, bool occurrenceAvailable, const HelpService *help, QWidget *parent = nullptr);

    // The texts for the mode; run at every show.
    void translateTexts();
    Choice choice() const;

    // Shows the question modally, centred on `centreOn` (or the screen), with `MessageBoxUp` set.
    static Choice ask(Mode mode, bool occurrenceAvailable, const HelpService *help, QWidget *centreOn);

    QRadioButton *occurrenceButton() const { return m_occurrence; }
    QRadioButton *seriesButton() const { return m_series; }
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }
    QLabel *questionLabel() const { return m_question; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    Mode m_mode;
    bool m_occurrenceAvailable;
    QLabel *m_question;
    QRadioButton *m_occurrence;
    QRadioButton *m_series;
    DialogButton *m_ok;
    DialogButton *m_cancel;
};
