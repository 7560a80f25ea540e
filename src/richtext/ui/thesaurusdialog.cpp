/*
 * Shows the meanings and synonyms of a word and lets the user walk from word to word before
 * choosing a replacement. lookUp() and previous() change the history, whose last entry is the word
 * on show, and both hand over to showWord(). That fills the meanings from m_found; selecting a
 * meaning runs showSynonyms(), and selecting a synonym writes it to the replacement field.
 * replace() stores that field's text and accepts the dialog.
 */
#include "richtext/ui/thesaurusdialog.h"

#include "controls/plainlabel.h"
#include "shell/texts.h"
#include "shell/ui/windowplacement.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Synonyms may carry a note on how they relate ("gathering (generic term)"); only the word goes in.
QString withoutNote(const QString &synonym)
{
    // For "gathering (generic term)" the index is 9 and left(9) gives "gathering". Just the last
    // bracketed part goes: "a (b) (c)" becomes "a (b)". A result of -1, or a text not ending in a
    // bracket, leaves the synonym whole.
    const int note = synonym.lastIndexOf(QLatin1String(" ("));
    return note > 0 && synonym.endsWith(QLatin1Char(')')) ? synonym.left(note) : synonym;
}
} // namespace

// The thesaurus is kept by reference and must outlive the dialog.
ThesaurusDialog::ThesaurusDialog(const Thesaurus &thesaurus, const QString &word, QWidget *parent)
    : QDialog(parent), m_thesaurus(thesaurus)
{
    setObjectName(QStringLiteral("thesaurusDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(uiText("Thesaurus Caption", "Thesaurus"));
    auto *lookedUpLabel = plainLabel(new QLabel(uiText("Looked Up", "Looked up:"), this));
    m_lookedUp = plainLabel(new QLabel(this));
    // The word is shown as it stands; by default a QLabel would render text that looks like
    // markup.
    m_lookedUp->setTextFormat(Qt::PlainText);
    QFont bold = m_lookedUp->font();
    bold.setBold(true);
    m_lookedUp->setFont(bold);
    auto *meaningsLabel = plainLabel(new QLabel(uiText("Meanings", "&Meanings:"), this));
    m_meanings = new QListWidget(this);
    meaningsLabel->setBuddy(m_meanings);
    auto *replaceLabel = plainLabel(new QLabel(uiText("Replace With", "Replace &with:"), this));
    m_replaceWith = new QLineEdit(this);
    replaceLabel->setBuddy(m_replaceWith);
    auto *synonymsLabel = plainLabel(new QLabel(uiText("Synonyms", "&Synonyms:"), this));
    m_synonyms = new QListWidget(this);
    synonymsLabel->setBuddy(m_synonyms);
    auto button = [this](const QString &caption, const char *name) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and one with the focus
        // would take Enter away from Replace.
        b->setAutoDefault(false);
        return b;
    };
    m_lookUp = button(uiText("Look Up", "&Look Up"), "lookUp");
    m_previous = button(uiText("Previous", "&Previous"), "previous");
    m_replace = button(uiText("Replace Button", "Replace"), "replace");
    m_close = button(uiText("Close Button", "Close"), "close");
    m_replace->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(lookedUpLabel, 0, 0);
    grid->addWidget(m_lookedUp, 1, 0);
    grid->addWidget(replaceLabel, 0, 1);
    grid->addWidget(m_replaceWith, 1, 1);
    grid->addWidget(meaningsLabel, 2, 0);
    grid->addWidget(synonymsLabel, 2, 1);
    grid->addWidget(m_meanings, 3, 0);
    grid->addWidget(m_synonyms, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lookUp);
    buttons->addWidget(m_previous);
    buttons->addStretch();
    buttons->addWidget(m_replace);
    buttons->addWidget(m_close);
    auto *box = new QVBoxLayout(this);
    box->addLayout(grid, 1);
    box->addLayout(buttons);
    setMinimumSize(480, 320);

    // The connections are made before the first lookUp(), since the selection signals are what
    // fill the synonyms and the replacement field.
    connect(m_meanings, &QListWidget::currentRowChanged, this, &ThesaurusDialog::showSynonyms);
    connect(m_synonyms, &QListWidget::currentTextChanged, this, [this](const QString &text) {
        // Clearing the list reports an empty current text, which must not wipe the replacement
        // field.
        if (!text.isEmpty())
            m_replaceWith->setText(withoutNote(text));
    });
    // withoutNote() returns its own string, so the word survives when the look-up clears the list
    // and deletes the item.
    connect(m_synonyms, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { lookUp(withoutNote(item->text())); });
    connect(m_lookUp, &QPushButton::clicked, this, [this] { lookUp(m_replaceWith->text()); });
    connect(m_previous, &QPushButton::clicked, this, &ThesaurusDialog::previous);
    connect(m_replace, &QPushButton::clicked, this, &ThesaurusDialog::replace);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    lookUp(word);
    centreWindow(this, parent);
}

void ThesaurusDialog::lookUp(const QString &word)
{
    const QString trimmed = word.trimmed();
    // Repeating the current word adds no history entry, so Previous does not return to the same
    // word. An empty word is ignored too, except at the start, when showWord() still has to set up
    // the lists and buttons.
    if (trimmed.isEmpty() || (!m_history.isEmpty() && m_history.last() == trimmed)) {
        if (m_history.isEmpty())
            showWord(trimmed);
        return;
    }
    m_history.append(trimmed);
    showWord(trimmed);
}

void ThesaurusDialog::previous()
{
    if (m_history.size() < 2)
        return;
    // Drops the word on show and displays the one before it: with "house", "home" the history
    // becomes "house". There is no way forward again.
    m_history.removeLast();
    showWord(m_history.last());
}

void ThesaurusDialog::showWord(const QString &word)
{
    m_lookedUp->setText(word);
    // Must be set before a row is selected below, because showSynonyms() uses the row as an index
    // into m_found.
    m_found = m_thesaurus.lookup(word);
    m_meanings->clear();
    m_synonyms->clear();
    m_replaceWith->setText(word);
    for (const ThesaurusMeaning &meaning : std::as_const(m_found))
        m_meanings->addItem(meaning.caption());
    if (m_found.isEmpty()) {
        auto *none = new QListWidgetItem(uiText("Thesaurus No Meanings", "(no meanings found)"), m_meanings);
        // The notice cannot be selected, and its row 0 lies outside the empty m_found in any case.
        none->setFlags(Qt::NoItemFlags);
    } else {
        // Selects the first synonym in turn, so the replacement field changes from the looked-up
        // word to that synonym if there is one.
        m_meanings->setCurrentRow(0);
    }
    m_previous->setEnabled(m_history.size() > 1);
}

void ThesaurusDialog::showSynonyms(int meaning)
{
    m_synonyms->clear();
    // Row -1 arrives when the meanings are cleared.
    if (meaning < 0 || meaning >= m_found.size())
        return;
    m_synonyms->addItems(m_found.at(meaning).synonyms);
    m_synonyms->setCurrentRow(0);
}

void ThesaurusDialog::replace()
{
    // Taken as typed, without trimming, and stored before accept() so the caller finds it once the
    // dialog ends.
    m_replacement = m_replaceWith->text();
    accept();
}
