/*
 * Lets the user move names between two lists, the available ones on the left and the chosen ones
 * on the right. The constructor fills the right list with the caller's names and the left with the
 * database's names that are not among them. From then on the two lists hold the state: transfer()
 * moves an item across, updateButtons() derives the move buttons' state from the current rows, and
 * chosen() reads the right list as it stands, whether the dialog was accepted or not. Saving the
 * result is left to the caller.
 */
#include "addressbook/ui/phonefieldsdialog.h"

#include "addressbook/customtitlerule.h"
#include "addressbook/phonedialerrules.h"
#include "controls/blueframe.h"
#include "controls/core/caption.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/windowplacement.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>

namespace {

constexpr int PhoneFieldsHelpContext = 51;

// The list has no frame of its own because the constructor wraps it in a BlueFrame. Single
// selection matches transfer(), which moves one row at a time.
QListWidget *nameList()
{
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QToolButton *moveButton(const QString &caption)
{
    auto *button = new QToolButton;
    button->setText(caption);
    button->setAutoRaise(true);
    // The disabled colour has to be spelled out, because the plain rule for the text colour
    // applies to a disabled button too.
    button->setStyleSheet(QStringLiteral("QToolButton { color: rgb(0,70,213); }"
                                         "QToolButton:disabled { color: rgb(160,160,160); }"));
    return button;
}

} // namespace

PhoneFieldsDialog::PhoneFieldsDialog(Database *db, const QStringList &chosen, const HelpService *help,
                                     QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Select fields"));
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(414, 251), this);
    // The layout holds the dialog at the design's size, so the user cannot drag it larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The info bar: tooltip colours in a blue frame.
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("infoBar"));
    // The rule is tied to the object name because QLabel is a QFrame as well: a plain QFrame rule
    // would also draw the border around the icon and the text.
    band->setStyleSheet(QStringLiteral("QFrame#infoBar { background: palette(tool-tip-base); "
                                       "border: 1px solid rgb(55,155,205); }"));
    auto *bandBox = new QHBoxLayout(band);
    bandBox->setContentsMargins(8, 4, 8, 4);
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_info = plainLabel(new QLabel(QStringLiteral("Select fields which contain the phone numbers for dialing")));
    m_info->setWordWrap(true);
    bandBox->addWidget(icon);
    bandBox->addWidget(m_info, 1);
    layout->addWidget(band, QRect(8, 8, 398, 32), Qt::Vertical, DesignLayout::Across::Stretch);

    m_availableLabel = plainLabel(new QLabel(QStringLiteral("Available fields:")));
    m_chosenLabel = plainLabel(new QLabel(QStringLiteral("Selected fields:")));
    m_available = nameList();
    m_chosen = nameList();
    layout->addWidget(m_availableLabel, QRect(8, 50, 160, 15));
    layout->addWidget(m_chosenLabel, QRect(246, 50, 160, 15));
    // The columns keep 8 pixels between them: the left list ends at 8 + 160 = 168, the buttons run
    // from 176 to 238, and the right list goes from 246 to 406 in a width of 414.
    layout->addWidget(new BlueFrame(m_available), QRect(8, 67, 160, 138), {});
    layout->addWidget(new BlueFrame(m_chosen), QRect(246, 67, 160, 138), {});
    m_add = moveButton(QStringLiteral("Add ->"));
    m_remove = moveButton(QStringLiteral("<- Remove"));
    layout->addWidget(m_add, QRect(176, 104, 62, 23));
    layout->addWidget(m_remove, QRect(176, 134, 62, 23));
    // Connected after both buttons are made, since updateButtons() uses them without a check and
    // filling the lists below could already change a current row.
    connect(m_available, &QListWidget::currentRowChanged, this, &PhoneFieldsDialog::updateButtons);
    connect(m_chosen, &QListWidget::currentRowChanged, this, &PhoneFieldsDialog::updateButtons);
    connect(m_add, &QToolButton::clicked, this, [this] { transfer(m_available, m_chosen); });
    connect(m_remove, &QToolButton::clicked, this, [this] { transfer(m_chosen, m_available); });

    m_ok = new DialogButton(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new DialogButton(QStringLiteral("Cancel"));
    m_cancel->setCancel(true);
    connect(m_ok, &DialogButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    layout->addWidget(m_ok, QRect(238, 217, 80, 25), Qt::Horizontal, DesignLayout::Across::KeepRight);
    layout->addWidget(m_cancel, QRect(326, 217, 80, 25), Qt::Horizontal, DesignLayout::Across::KeepRight);

    // The caller's order is kept, because chosen() hands the rows back from top to bottom.
    m_chosen->addItems(chosen);
    if (db && db->isOpen()) {
        // Every name a record uses, once, in alphabetical order (the first spelling met).
        const ReadResult<QStringList> names = CustomTitleBuild::fieldNames(*db);
        // A failed read leaves the left list empty, as a closed database does; the dialog still
        // opens and names can still be removed.
        if (!names.failed())
            for (const QString &name : *names)
                if (!PhoneFieldList::containsName(chosen, name))
                    m_available->addItem(name);
    }
    if (help)
        installHelpKey(this, *help, PhoneFieldsHelpContext);
    // Adding items makes none of them current, so both move buttons start disabled.
    updateButtons();
}

QStringList PhoneFieldsDialog::chosen() const
{
    QStringList names;
    for (int i = 0; i < m_chosen->count(); ++i)
        names.append(m_chosen->item(i)->text());
    return names;
}

// The constructor sets English texts; the translated ones are put in before the base class handles
// the event, and again at each later showing.
void PhoneFieldsDialog::showEvent(QShowEvent *event)
{
    translateTexts();
    updateButtons();
    QDialog::showEvent(event);
}

void PhoneFieldsDialog::updateButtons()
{
    m_add->setEnabled(m_available->currentRow() >= 0);
    m_remove->setEnabled(m_chosen->currentRow() >= 0);
}

// The name goes to the end of the other list (not to its alphabetical place) and stays selected
// there; the list it left selects the item now in its place, or its last.
void PhoneFieldsDialog::transfer(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    if (row >= 0) {
        // takeItem() gives up ownership and addItem() takes it, so the same item moves across and
        // nothing has to be deleted.
        to->addItem(from->takeItem(row));
        // With three rows, taking row 2 leaves two and min(2, 1) selects row 1, the new last;
        // taking row 0 selects row 0, the former second. An emptied list gets -1, which disables
        // its button.
        from->setCurrentRow(from->count() == 0 ? -1 : std::min(row, from->count() - 1));
        // Selecting the moved item lets the opposite button take it straight back.
        to->setCurrentRow(to->count() - 1);
    }
    updateButtons();
}

void PhoneFieldsDialog::translateTexts()
{
    if (!activeTextSource())
        return;
    // The button's caption may carry its access letter.
    setWindowTitle(caption::windowTitle(uiText("Select fields button", "Select fields...")));
    m_info->setText(uiText("Select fields window text", "Select fields which contain the phone numbers for dialing"));
    m_availableLabel->setText(uiText("Available fields option", "Available fields:"));
    m_chosenLabel->setText(uiText("Selected fields option", "Selected fields:"));
    // The arrows stay outside the translated text, so a translation holds the bare word: "Add"
    // becomes "Add ->".
    m_add->setText(uiText("Add Button", "Add") + QStringLiteral(" ->"));
    m_remove->setText(QStringLiteral("<- ") + uiText("Remove Button", "Remove"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}
