/*
 * Runs an interactive spelling check over a view's document and shows one problem at a time.
 * start() builds the SpellingCheckRun, which the button handlers then work on, so it has to come
 * before them. A handler acts on the run's current problem and then normally calls advance(),
 * which fetches the next one and either fills the widgets through showProblem() or marks the check
 * as over. finish() comes last and gives the view its caret back. The view is held by a QPointer
 * and tested before use, since it may be destroyed before the dialog.
 */
#include "richtext/ui/spellingdialog.h"

#include "controls/plainlabel.h"
#include "platform/spellchecker.h"
#include "richtext/ui/richtextview.h"
#include "richtext/ui/spellingoptionsdialog.h"
#include "richtext/ui/spellingservice.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
// The sentence holding the selected word, the word in red.
QString sentenceHtml(const QTextCursor &word)
{
    // Cursor positions count from the start of the document while the boundary finder works on the
    // block's text, so the block's position is subtracted: a word at 127 in a block that starts at
    // 120 gets from = 7.
    const QTextBlock block = word.document()->findBlock(word.selectionStart());
    const QString text = block.text();
    const int from = word.selectionStart() - block.position();
    const int to = word.selectionEnd() - block.position();
    int sentenceStart = 0, sentenceEnd = int(text.size());
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    // The last boundary at or before the word starts the sentence and the first at or after its
    // end closes it. In "Hi. He wnet. Bye." the word spans 7 to 11 and the boundaries are 0, 4 and
    // 13, so the sentence runs from 4 to 13. With no later boundary inside the text, the end stays
    // at the text's size.
    for (int at = 0; at >= 0 && at < text.size(); at = int(finder.toNextBoundary())) {
        if (at <= from)
            sentenceStart = at;
        else if (at >= to) {
            sentenceEnd = at;
            break;
        }
    }
    // Embedded objects such as images stand in the text as a replacement character, shown here as
    // a space. Escaping keeps a "<" or "&" in the document from being read as markup by setHtml().
    auto plain = [](const QString &s) {
        return QString(s).replace(QChar::ObjectReplacementCharacter, QLatin1Char(' ')).toHtmlEscaped();
    };
    return plain(text.mid(sentenceStart, from - sentenceStart)) + QStringLiteral("<b><font color=\"#ff0000\">")
        + plain(text.mid(from, to - from)) + QStringLiteral("</font></b>") + plain(text.mid(to, sentenceEnd - to));
}
} // namespace

SpellingDialog::SpellingDialog(RichTextView *view, SpellChecker &checker, SpellingService &service, QWidget *parent)
    : QDialog(parent), m_view(view), m_checker(checker), m_service(service)
{
    setObjectName(QStringLiteral("spellingDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_problemLabel = plainLabel(new QLabel(this));
    m_sentence = new QTextBrowser(this);
    m_sentence->setFixedHeight(64);
    m_sentence->setFocusPolicy(Qt::NoFocus);
    m_changeToLabel = plainLabel(new QLabel(this));
    m_changeTo = new QLineEdit(this);
    m_changeToLabel->setBuddy(m_changeTo);
    m_suggestionsLabel = plainLabel(new QLabel(this));
    m_suggestions = new QListWidget(this);
    m_suggestionsLabel->setBuddy(m_suggestions);
    auto button = [this](const char *name) {
        auto *b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        // Without auto-default a focused button does not take Enter for itself, so Enter goes to
        // Change, the one default button set below.
        b->setAutoDefault(false);
        return b;
    };
    m_ignore = button("ignore");
    m_ignoreAll = button("ignoreAll");
    m_add = button("add");
    m_change = button("change");
    m_changeAll = button("changeAll");
    m_undo = button("undo");
    m_options = button("options");
    m_cancel = button("cancel");
    m_change->setDefault(true);

    auto *grid = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(m_problemLabel);
    left->addWidget(m_sentence);
    left->addWidget(m_changeToLabel);
    left->addWidget(m_changeTo);
    left->addWidget(m_suggestionsLabel);
    left->addWidget(m_suggestions, 1);
    auto *right = new QVBoxLayout;
    right->addSpacing(16);
    for (QPushButton *b : {m_ignore, m_ignoreAll, m_add}) right->addWidget(b);
    right->addSpacing(8);
    for (QPushButton *b : {m_change, m_changeAll, m_undo}) right->addWidget(b);
    right->addStretch();
    right->addWidget(m_options);
    right->addWidget(m_cancel);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    setMinimumSize(460, 330);

    // The signal also comes with an empty text when no row is current, as when the list is
    // cleared; the test keeps that from wiping the field.
    connect(m_suggestions, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        if (!text.isEmpty())
            m_changeTo->setText(text);
    });
    connect(m_suggestions, &QListWidget::itemDoubleClicked, this, [this] { change(); });
    connect(m_ignore, &QPushButton::clicked, this, &SpellingDialog::ignore);
    connect(m_ignoreAll, &QPushButton::clicked, this, &SpellingDialog::ignoreAll);
    connect(m_add, &QPushButton::clicked, this, &SpellingDialog::addWord);
    connect(m_change, &QPushButton::clicked, this, &SpellingDialog::change);
    connect(m_changeAll, &QPushButton::clicked, this, &SpellingDialog::changeAll);
    connect(m_undo, &QPushButton::clicked, this, &SpellingDialog::undoChange);
    connect(m_options, &QPushButton::clicked, this, &SpellingDialog::openOptions);
    connect(m_cancel, &QPushButton::clicked, this, &SpellingDialog::cancel);
    translateTexts();
}

SpellingDialog::~SpellingDialog() = default;

// Sets the captions that stay the same throughout. The problem label and the Change button are
// left out because showProblem() words them for each kind of problem.
void SpellingDialog::translateTexts()
{
    setWindowTitle(uiText("Spelling Dialog Caption", "Spelling"));
    m_changeToLabel->setText(uiText("Change To", "C&hange to:"));
    m_suggestionsLabel->setText(uiText("Suggestions", "Suggestio&ns:"));
    m_ignore->setText(uiText("Ignore", "&Ignore"));
    m_ignoreAll->setText(uiText("Ignore All Button", "I&gnore All"));
    m_add->setText(uiText("Add Button", "Add"));
    m_changeAll->setText(uiText("Change All", "Change A&ll"));
    m_undo->setText(uiText("Undo", "Undo"));
    m_options->setText(uiText("Spelling Options Button", "&Options..."));
    m_cancel->setText(uiText("Cancel", "Cancel"));
}

// finish() runs whether or not the dialog was shown, so a document without problems still gets the
// end message. Without a view start() also returns false, but m_over is then unset and no message
// appears.
void SpellingDialog::runModal()
{
    if (start()) {
        centreWindow(this, parentWidget());
        exec();
    }
    finish();
}

bool SpellingDialog::start()
{
    if (!m_view)
        return false;
    m_run = std::make_unique<SpellingCheckRun>(m_view->document(), m_checker, m_view->textCursor());
    advance();
    return !m_over;
}

// Moves to the next problem or ends the check. When the run has nothing more but a rest is
// pending, the user is asked once; answering No ends the check as completed, not as cancelled.
void SpellingDialog::advance()
{
    SpellingCheckRun::Problem problem = m_run->next();
    if (problem.kind == SpellingCheckRun::Kind::None && m_run->restPending()) {
        if (askQuestion(this, uiText("Check Rest Of Document", "Check the rest of the document?"),
                        QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes) {
            m_run->continueWithRest();
            problem = m_run->next();
        }
    }
    if (problem.kind == SpellingCheckRun::Kind::None) {
        m_over = true;
        // During start() the dialog is not yet visible, and runModal() learns from m_over that it
        // need not open. Later on, accept() is what ends exec().
        if (isVisible())
            accept();
        return;
    }
    showProblem();
}

// Fills the dialog from the run's current problem without moving on, so it can be called again for
// the same problem, as openOptions() does.
void SpellingDialog::showProblem()
{
    const SpellingCheckRun::Problem &problem = m_run->current();
    const bool repeated = problem.kind == SpellingCheckRun::Kind::Repeated;
    m_problemLabel->setText(repeated ? uiText("Repeated Word", "Repeated word:")
                                     : uiText("Not in Dictionary", "Not in dictionary:"));
    m_sentence->setHtml(sentenceHtml(problem.word));
    m_change->setText(repeated ? uiText("Delete", "Delete") : uiText("Change Word", "&Change"));
    m_suggestions->clear();
    m_changeTo->clear();
    // A repeated word can only be deleted or ignored, so its list and field stay empty and are
    // disabled along with the buttons that need a replacement or a dictionary entry.
    if (!repeated) {
        const QStringList suggestions = m_checker.suggest(problem.text);
        m_suggestions->addItems(suggestions);
        // With no suggestions the word itself is offered for editing; otherwise the first
        // suggestion is filled in and its row selected.
        m_changeTo->setText(suggestions.isEmpty() ? problem.text : suggestions.first());
        if (!suggestions.isEmpty())
            m_suggestions->setCurrentRow(0);
    }
    m_changeTo->setEnabled(!repeated);
    m_suggestions->setEnabled(!repeated);
    m_ignoreAll->setEnabled(!repeated);
    m_add->setEnabled(!repeated);
    m_changeAll->setEnabled(!repeated);
    m_undo->setEnabled(m_run->canUndo());
    if (m_view) {
        // Selecting the word in the view shows the user where it stands; finish() later replaces
        // this selection with the original caret.
        m_view->setTextCursor(problem.word);
        m_view->ensureCursorVisible();
    }
}

void SpellingDialog::ignore()
{
    m_run->ignore();
    advance();
}

void SpellingDialog::ignoreAll()
{
    m_run->ignoreAll();
    advance();
}

// The check moves on even when the word could not be saved; the message only reports the failure
// and names the file.
void SpellingDialog::addWord()
{
    if (!m_checker.addToDictionary(m_run->current().text))
        showMessage(this, MessageKind::Error,
                    fillPlaceholders(uiText("User Dictionary Not Saved",
                                            "The word could not be saved to the user dictionary <%f>."),
                                     {{QStringLiteral("<%f>"), m_checker.userDictionaryPath()}}));
    advance();
}

// Serves the Change button, which reads Delete for a repeated word, and a double click on a
// suggestion, whose text the list has already put in the field.
void SpellingDialog::change()
{
    if (isRepeatedWord())
        m_run->deleteRepeated();
    else
        m_run->change(m_changeTo->text());
    advance();
}

void SpellingDialog::changeAll()
{
    m_run->changeAll(m_changeTo->text());
    advance();
}

void SpellingDialog::undoChange()
{
    // The problem on show stays as it is when there was nothing to undo.
    if (m_run->undo())
        advance();
}

void SpellingDialog::openOptions()
{
    SpellingOptionsDialog options(m_service, this);
    if (options.exec() != QDialog::Accepted)
        return;
    // A failed save is reported but does not stop the check, and the current word is still tested
    // again below.
    if (!options.save())
        showMessage(this, MessageKind::Error, m_service.settings().errorText());
    // The word may pass now; the check goes on from it.
    if (m_checker.isAcceptable(m_run->current().text))
        advance();
    else
        showProblem();
}

// Only this path sets m_cancelled. Esc and the window's close button go straight to reject(),
// where m_over, still false, keeps the end message away.
void SpellingDialog::cancel()
{
    m_cancelled = true;
    reject();
}

void SpellingDialog::finish()
{
    // m_run is null when start() found no view, so both pointers are tested.
    if (m_view && m_run)
        m_view->setTextCursor(m_run->originalCaret());
    // Closed by Cancel, Esc or the window's close button before the end: no end message.
    if (m_over && !m_cancelled)
        showMessage(parentWidget(), MessageKind::Information,
                    uiText("Spelling Check Complete", "The spelling check is complete."));
}
