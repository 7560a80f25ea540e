/*
 * Asks for the text to search for and two options in a modal, fixed-size window. The widgets
 * themselves hold the state: prefill() and setOptions() write to them before showing, and the
 * getters read from them, also after closing. onFind() is the path to Accepted, through accept(),
 * which ends in done(). showEvent() raises the message box guard and done() drops it, so the two
 * must stay paired.
 */
#include "richtext/ui/richtextfinddialog.h"

#include "controls/blueframe.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "richtext/ui/editorpictures.h"
#include "shell/recentlist.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RichTextFindDialog::RichTextFindDialog(RecentList &history, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_history(history)
{
    setWindowBackground(this);
    setModal(true);
    auto *layout = new DesignLayout(QSize(360, 118), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *icon = plainLabel(new QLabel(this));
    icon->setPixmap(ToolbarPictures::picture(ToolbarPictures::Find)
                        .scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(icon, QRect(8, 8, 32, 32), {});
    m_label = plainLabel(new QLabel(this));
    layout->addWidget(m_label, QRect(52, 8, 200, 16));
    m_text = new QComboBox(this);
    m_text->setEditable(true);
    // Enter in the box must not append the typed text to the list; searches are recorded through
    // m_history in onFind().
    m_text->setInsertPolicy(QComboBox::NoInsert);
    m_text->setFrame(false);
    m_text->addItems(history.items());
    // Filling an empty combo box selects its first entry, so the selection and the text are
    // cleared again and the box starts blank.
    m_text->setCurrentIndex(-1);
    m_text->setEditText(QString());
    layout->addWidget(new BlueFrame(m_text, this), QRect(52, 26, 200, 22), Qt::Horizontal);

    auto *group = new QGroupBox(this);
    auto *groupBox = new QVBoxLayout(group);
    groupBox->setContentsMargins(8, 4, 8, 4);
    groupBox->setSpacing(2);
    m_case = new QCheckBox(group);
    m_whole = new QCheckBox(group);
    groupBox->addWidget(m_case);
    groupBox->addWidget(m_whole);
    layout->addWidget(group, QRect(52, 56, 200, 52));

    m_find = new DialogButton(this);
    m_find->setDefault(true);
    connect(m_find, &DialogButton::clicked, this, &RichTextFindDialog::onFind);
    layout->addWidget(m_find, QRect(266, 8, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_close = new DialogButton(this);
    m_close->setCancel(true);
    m_close->setModalResult(QDialog::Rejected);
    layout->addWidget(m_close, QRect(266, 40, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    setWindowTitle(QStringLiteral("Find"));
    translateTexts();
    layout->activate();
}

void RichTextFindDialog::prefill(const QString &selectedText)
{
    if (!selectedText.isEmpty()) {
        // The earliest break of the four kinds wins. QTextCursor::selectedText() separates
        // paragraphs with U+2029, not '\n'. With "one", U+2029, "two", '\n', "three" the breaks
        // are at 3 and 7, so end becomes 3 and the box gets "one".
        qsizetype end = selectedText.size();
        for (const QChar brk : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\n'), QChar(u'\r')}) {
            const qsizetype at = selectedText.indexOf(brk);
            if (at >= 0)
                end = qMin(end, at);
        }
        m_text->setEditText(selectedText.left(end));
    } else if (m_text->count() > 0) {
        // With no selection and an empty history the box is left as it is.
        m_text->setCurrentIndex(0);
    }
}

void RichTextFindDialog::setOptions(bool caseSensitive, bool wholeWords)
{
    m_case->setChecked(caseSensitive);
    m_whole->setChecked(wholeWords);
}

QString RichTextFindDialog::text() const { return m_text->currentText(); }
bool RichTextFindDialog::caseSensitive() const { return m_case->isChecked(); }
bool RichTextFindDialog::wholeWords() const { return m_whole->isChecked(); }

void RichTextFindDialog::translateTexts()
{
    setWindowTitle(uiText("Find window", "Find"));
    m_label->setText(uiText("Text to find option", "Text to find:"));
    m_case->setText(uiText("Case sensitive option", "Case sensitive"));
    m_whole->setText(uiText("Whole words only option", "Whole words only"));
    m_find->setCaption(uiText("Find Button", "Find"));
    m_close->setCaption(uiText("Close Button", "Close"));
}

void RichTextFindDialog::showEvent(QShowEvent *e)
{
    // A show event can come again without done() in between, for instance when the window is
    // restored, so a guard already held is kept.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(e);
    // The text is selected after the focus is set, so the first key typed replaces the prefilled
    // text.
    m_text->setFocus(Qt::OtherFocusReason);
    if (m_text->lineEdit())
        m_text->lineEdit()->selectAll();
}

void RichTextFindDialog::onFind()
{
    const QString text = m_text->currentText();
    // Just the empty string is refused; spaces count as text to find.
    if (text.isEmpty()) {
        showMessage(this, MessageKind::Warning, uiText("Search error message", "Text to find cannot be empty."));
        m_text->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_history.add(text);
    accept();
}

void RichTextFindDialog::done(int result)
{
    // accept() and reject() both end here. The guard goes first, so it is already down when
    // QDialog::done() hides the window and emits its signals.
    m_messageBoxUp.reset();
    QDialog::done(result);
}
