#pragma once

#include "richtext/spellingcheckrun.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextBrowser;
class RichTextView;
class SpellChecker;
class SpellingService;

// The spelling check of one view: each word the checker does not accept (and each repeated word)
// in the smart order, shown in its sentence with the suggestions. The caret goes back where it was.
class SpellingDialog : public QDialog
{
    Q_OBJECT

public:
    SpellingDialog(RichTextView *view, SpellChecker &checker, SpellingService &service, QWidget *parent);
    ~SpellingDialog() override;

    // The whole check: the first problem, the dialog while there are problems, the caret put back
    // and, unless cancelled, "The spelling check is complete.".
    void runModal();

    // The steps runModal() takes, for tests: start() finds the first problem (false when there is
    // none and the check is over); finish() puts the caret back and gives the end message.
    bool start();
    void finish();
    bool isOver() const { return m_over; }
    bool wasCancelled() const { return m_cancelled; }

    QString problemWord() const { return m_run->current().text; }
    bool isRepeatedWord() const { return m_run->current().kind == SpellingCheckRun::Kind::Repeated; }
    QLineEdit *changeToField() const { return m_changeTo; }
    QListWidget *suggestionList() const { return m_suggestions; }
    QTextBrowser *sentenceView() const { return m_sentence; }

    void ignore();
    void ignoreAll();
    void addWord();
    void change();
    void changeAll();
    void undoChange();
    void openOptions();
    void cancel();

private:
    void advance();
    void showProblem();
    void translateTexts();

    QPointer<RichTextView> m_view;
    SpellChecker &m_checker;
    SpellingService &m_service;
    std::unique_ptr<SpellingCheckRun> m_run;
    bool m_over = false;
    bool m_cancelled = false;

    QLabel *m_problemLabel = nullptr;
    QTextBrowser *m_sentence = nullptr;
    QLabel *m_changeToLabel = nullptr;
    QLineEdit *m_changeTo = nullptr;
    QLabel *m_suggestionsLabel = nullptr;
    QListWidget *m_suggestions = nullptr;
    QPushButton *m_ignore = nullptr;
    QPushButton *m_ignoreAll = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_change = nullptr;
    QPushButton *m_changeAll = nullptr;
    QPushButton *m_undo = nullptr;
    QPushButton *m_options = nullptr;
    QPushButton *m_cancel = nullptr;
};
