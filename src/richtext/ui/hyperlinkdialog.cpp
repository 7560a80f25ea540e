/*
 * Edits a pair of strings, the shown text and the link target, and keeps them in step while the
 * user has not separated them. Changes to either field, by typing or by code, pass through
 * textChanged and linkChanged, which compare m_lastText with m_lastLink to decide whether the text
 * still follows. The menu actions replace the link through setLink, which also decides whether the
 * field accepts typing. showEvent takes the starting values for the comparison, and accept()
 * checks the link before the dialog closes; only the remove action goes round that check.
 */
#include "richtext/ui/hyperlinkdialog.h"

#include "controls/blueframe.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/flatbuttonfocus.h"
#include "controls/plainlabel.h"
#include "data/internallink.h"
#include "richtext/ui/editorpictures.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/menustyle.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

namespace {

// Limits the Text field only; the Link field keeps QLineEdit's own, far larger limit.
constexpr int MaxTextLength = 250;

QLineEdit *plainEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    return edit;
}

// The link-kind button's glyph: a small down-pointing arrow.
QIcon kindGlyph()
{
    // Nine by five pixels hold the arrow exactly: row 0 runs from x 0 to 8, each further row loses
    // one pixel at both ends, and row 4 is the single pixel at x 4.
    QPixmap pixmap(9, 5);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    for (int row = 0; row < 5; ++row)
        p.drawLine(row, row, 8 - row, row);
    return QIcon(pixmap);
}

} // namespace

HyperlinkDialog::HyperlinkDialog(const HelpService *help, EntryPicker pickEntry, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_pickEntry(std::move(pickEntry))
{
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(328, 149), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(EditorMenuPictures::picture(EditorMenuPictures::Hyperlink).pixmap(32, 32));
    layout->addWidget(picture, QRect(8, 8, 32, 32), {});
    m_info = plainLabel(new QLabel(this));
    m_info->setWordWrap(true);
    m_info->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_info, QRect(50, 8, 271, 42), Qt::Vertical);

    m_textLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_textLabel, QRect(8, 58, 70, 13));
    m_text = plainEdit(this);
    m_text->setMaxLength(MaxTextLength);
    layout->addWidget(new BlueFrame(m_text, this), QRect(80, 55, 243, 19), {});

    m_linkLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_linkLabel, QRect(8, 83, 70, 13));
    m_kindButton = new QToolButton(this);
    m_kindButton->setAutoRaise(true);
    m_kindButton->setIcon(kindGlyph());
    // On the Tab walk, where Space or Enter opens its menu: the only way to a link to a record.
    m_kindButton->setFocusPolicy(Qt::TabFocus);
    showFocusWhenFlat(m_kindButton);
    m_kindFrame = new BlueFrame(m_kindButton, this);
    layout->addWidget(m_kindFrame, QRect(81, 79, 18, 19), {});
    m_link = plainEdit(this);
    layout->addWidget(new BlueFrame(m_link, this), QRect(98, 79, 225, 19), {});

    auto *line = new QFrame(this);
    line->setStyleSheet(QStringLiteral("background: rgb(55,155,205); border: none;"));
    layout->addWidget(line, QRect(9, 109, 312, 1), {}, DesignLayout::Across::Stretch);
    m_ok = new DialogButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGlyph(DialogGlyphs::ok());
    layout->addWidget(m_ok, QRect(140, 117, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), this);
    m_cancel->setCancel(true);
    m_cancel->setGlyph(DialogGlyphs::cancel());
    layout->addWidget(m_cancel, QRect(236, 117, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    // In reading order: the link-kind button stands left of the Link field.
    setTabOrder(m_text, m_kindButton);
    setTabOrder(m_kindButton, m_link);
    setTabOrder(m_link, m_ok);
    setTabOrder(m_ok, m_cancel);

    m_menu = new QMenu(this);
    MenuStyle::setIconless(m_menu);
    m_web = m_menu->addAction(QString());
    m_email = m_menu->addAction(QString());
    m_file = m_menu->addAction(QString());
    m_entry = m_menu->addAction(QString());
    m_menu->addSeparator();
    m_remove = m_menu->addAction(QString());
    MenuStyle::setDisabledLook(m_remove);

    // textChanged, unlike textEdited, is also emitted for setText, so setLinkText, setLink and the
    // menu actions run the same steps as typing does.
    connect(m_text, &QLineEdit::textChanged, this, &HyperlinkDialog::textChanged);
    connect(m_link, &QLineEdit::textChanged, this, &HyperlinkDialog::linkChanged);
    connect(m_kindButton, &QToolButton::clicked, this, [this] {
        // popup() returns at once and the actions' own handlers do the work. The extra 1 leaves
        // one free pixel between the frame and the menu.
        m_menu->popup(m_kindFrame->mapToGlobal(QPoint(0, m_kindFrame->height() + 1)));
    });
    // Replaces the whole link, not just its beginning. focusEnd then puts the caret behind the
    // prefix, so the user can type the address straight on.
    connect(m_web, &QAction::triggered, this, [this] {
        setLink(QStringLiteral("http://"));
        focusEnd();
    });
    connect(m_email, &QAction::triggered, this, [this] {
        setLink(QStringLiteral("mailto:"));
        focusEnd();
    });
    connect(m_file, &QAction::triggered, this, [this] {
        // Any file may be linked; following it later opens it with the desktop's own rule.
        const QString path = m_pickFile ? m_pickFile(this)
                                        : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                                       QStringLiteral("All files (*)"));
        // A cancelled choice leaves the old link in place. A chosen path is stored as it comes,
        // with no URL scheme put in front.
        if (!path.isEmpty())
            setLink(path);
        focusEnd();
    });
    connect(m_entry, &QAction::triggered, this, [this] {
        // Both a missing picker and a cancelled one leave the two fields untouched.
        if (m_pickEntry)
            if (const std::optional<PickedRecord> choice = m_pickEntry(this))
                applyChoice(*choice);
        focusEnd();
    });
    connect(m_remove, &QAction::triggered, this, [this] {
        // Calls the base class directly, because the accept() of this class would refuse the empty
        // link. The caller sees an accepted dialog whose link() is empty and takes that as
        // removal. If the text was still following the link, clearing the link empties it too.
        m_link->clear();
        QDialog::accept();
    });
    connect(m_ok, &DialogButton::clicked, this, &HyperlinkDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    if (help)
        installHelpKey(this, *help, 19);
    // Comes last because it fills in captions of labels, menu actions and buttons, all of which
    // must exist by now.
    translateTexts();
}

void HyperlinkDialog::translateTexts()
{
    setWindowTitle(uiText("Hyperlink window", "Hyperlink"));
    m_info->setText(uiText("Hyperlink window text",
                           "Using this dialog box  you can create a hyperlink to a file, URL or any entry in "
                           "Ambrell database."));
    m_textLabel->setText(uiText("Text", "Text:"));
    m_linkLabel->setText(uiText("Link", "Link:"));
    m_web->setText(uiText("Link to Web Address", "Web Address"));
    m_email->setText(uiText("Link to Email Address", "Email Address"));
    m_file->setText(uiText("Link to File", "File..."));
    m_entry->setText(uiText("Link to Database entry", "Database Entry..."));
    m_remove->setText(uiText("Remove Link", "Remove Link"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void HyperlinkDialog::setLinkText(const QString &text) { m_text->setText(text); }
void HyperlinkDialog::setLink(const QString &link)
{
    m_link->setText(link);
    // An internal link given to the dialog (the link being edited, the record picked) is replaced
    // only through the menu. One typed by hand stays open to typing: the field is never closed
    // under the user's keys halfway through "AmbrDB-5-1".
    m_link->setEnabled(!InternalLink::isInternal(link));
}
QString HyperlinkDialog::linkText() const { return m_text->text(); }
QString HyperlinkDialog::link() const { return m_link->text(); }

void HyperlinkDialog::textChanged() { m_lastText = m_text->text(); }

void HyperlinkDialog::linkChanged()
{
    if (m_lastText == m_lastLink || m_text->text().isEmpty()) {
        // m_lastLink is set before the text because setText runs textChanged at once, which sets
        // m_lastText; the two then match and the next keystroke is followed as well.
        m_lastLink = m_link->text();
        m_text->setText(m_link->text());
    }
}

void HyperlinkDialog::applyChoice(const PickedRecord &choice)
{
    // Only a text that is empty or merely repeats the link gives way to the record's title. This
    // is tested and set before setLink: the old link is needed for the comparison, and the title,
    // now differing from the last copied link, is kept by linkChanged. An empty title ends up
    // replaced by the link itself.
    if (m_text->text() == m_link->text() || m_text->text().isEmpty())
        m_text->setText(choice.title);
    setLink(InternalLink::make(choice.kind, choice.id));
}

void HyperlinkDialog::focusEnd()
{
    // A link closed to typing cannot take the focus, so the Text field gets it instead.
    QLineEdit *field = m_link->isEnabled() ? m_link : m_text;
    field->setFocus();
    field->deselect();
    field->setCursorPosition(int(field->text().size()));
}

void HyperlinkDialog::showEvent(QShowEvent *event)
{
    m_lastText = m_text->text();
    m_lastLink = m_link->text();
    focusEnd();
    // Decided once for each showing; edits made while the dialog is open do not change it.
    m_remove->setEnabled(m_link->text() != QLatin1String("http://"));
    QDialog::showEvent(event);
    // Activating the window would select the field's whole text; the caret goes after it.
    QTimer::singleShot(0, this, &HyperlinkDialog::focusEnd);
}

bool HyperlinkDialog::isValidLink(const QString &link)
{
    // Blanks and control characters count as nothing at either end.
    qsizetype from = 0;
    qsizetype to = link.size();
    // Characters up to code 32 are skipped, which covers space, tab and line breaks. For a link of
    // two spaces, from reaches 2, equals to, and the link is refused.
    while (from < to && link.at(from).unicode() <= 32)
        ++from;
    while (to > from && link.at(to - 1).unicode() <= 32)
        --to;
    if (from == to)
        return false;
    return link != QLatin1String("http://") && link != QLatin1String("mailto:") && link != InternalLink::Prefix;
}

void HyperlinkDialog::accept()
{
    if (!isValidLink(m_link->text())) {
        showMessage(this, MessageKind::Warning, uiText("Hyperlink error message #1", "The 'Link' value is not valid."));
        return;
    }
    // A text of blanks alone would give a link nobody can see, so the target stands in for it. The
    // dialog stays open only when the link is refused above.
    if (m_text->text().trimmed().isEmpty())
        m_text->setText(m_link->text());
    QDialog::accept();
}
