/*
 * Shows due birthday reminders with the details of the selected record and menus for its e-mail
 * and web lines. The base class ReminderWindow calls the overridden hooks; those that take,
 * snooze, dismiss or check reminders pass straight on to the address reminder store. showRecord
 * reads the record and keeps its e-mail and web lines in two members, which decide whether the two
 * pictures show and what their menus offer. Both menus share one member and one method, told apart
 * by a flag.
 */
#include "reminders/ui/addressreminderwindow.h"

#include "controls/picturebutton.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "reminders/birthdayreminders.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/texts.h"
#include "shell/ui/addresslinesmenu.h"
#include "shell/ui/menupictures.h"
#include "platform/clock.h"
#include "workspace/addressdetailsdocument.h"
#include "workspace/ui/addressdetailsfit.h"
#include "workspace/listroles.h"
#include "workspace/ui/listpictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// The stored lines of `Email` or `Internet`.
QStringList storedLines(const QString &stored)
{
    // Accepts all three kinds of line end, even mixed in one text. Lines of nothing but spaces are
    // dropped and the others keep their spaces: "one\r\n \r\ntwo" gives "one" and "two".
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString &line : stored.split(breaks))
        if (!line.trimmed().isEmpty())
            lines.append(line);
    return lines;
}

// A picture that only shows the hand cursor: no press look.
PictureButton *linkPicture(QWidget *parent, int picture)
{
    const QPixmap pixmap = ListPictures::picture(picture);
    auto *button = new PictureButton(pixmap, parent);
    button->setPictures(pixmap, pixmap);
    return button;
}
} // namespace

AddressReminderWindow::AddressReminderWindow(AppContext &context, AddressReminderStore &store, SoundPlayer &sound,
                                             QWidget *parent)
    : ReminderWindow(context, sound, RecordKind::Address, parent), m_store(store)
{
    // The minimum equals the opening size, so the user can enlarge the window but not shrink it
    // below its layout.
    setMinimumSize(407, 324);
    resize(407, 324);
    // The click target that shows the record in the address list.
    model().setPicture(menuPicture(MenuPicture::Contact));

    auto *detailsPicture = new QLabel(this);
    detailsPicture->setPixmap(ListPictures::picture(ListPicture::DetailsHeader));
    m_detailsCaption = plainLabel(new QLabel(this));
    m_mail = linkPicture(this, ListPicture::Email);
    m_web = linkPicture(this, ListPicture::Web);
    m_details = new RecordTextViewer(context.hooks(), this);

    auto *caption = new QHBoxLayout;
    caption->addWidget(detailsPicture);
    caption->addWidget(m_detailsCaption);
    caption->addStretch();
    caption->addWidget(m_mail);
    caption->addWidget(m_web);
    detailsArea()->addLayout(caption);
    detailsArea()->addWidget(m_details, 1);
    // Both pictures stay hidden until showRecord finds lines for them, so no picture offers an
    // empty menu before a record is selected.
    m_mail->hide();
    m_web->hide();
    // The details need the room more than the list, which keeps its four rows.
    setDetailsStretch(2);

    connect(m_mail, &PictureButton::clicked, this, &AddressReminderWindow::openMailMenu);
    connect(m_web, &PictureButton::clicked, this, &AddressReminderWindow::openWebMenu);

    // Must come after the caption and the viewer are created, because it writes to both through
    // their pointers.
    translateTexts();
    // Centres the window on the area left free by task bars and the like. Without a screen the
    // position is left alone.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

AddressReminderWindow::~AddressReminderWindow() = default;

void AddressReminderWindow::translateTexts()
{
    setWindowTitle(uiText("Address Book - Reminder", "Address Book - Reminder"));
    translateSharedTexts();
    m_detailsCaption->setText(uiText("Details 2", "Details:"));
    m_details->textMenu()->translateTexts();
}

ReminderFill AddressReminderWindow::takeDueReminders() { return m_store.fill(); }

bool AddressReminderWindow::storeSnooze(const QList<qint64> &ids, Moment at, QList<qint64> &armed, QString &error)
{
    // The store fills `armed` itself; `error` is touched only on failure, so the caller must go by
    // the return value.
    if (m_store.snooze(ids, at, &armed))
        return true;
    error = m_store.lastError();
    return false;
}

void AddressReminderWindow::storeDismiss(const QList<qint64> &ids) { m_store.dismiss(ids); }

std::optional<ListedReminder> AddressReminderWindow::stillListed(qint64 id) { return m_store.stillListed(id); }

std::pair<int, int> AddressReminderWindow::snoozeDefaults() const
{
    const Options *options = context().options();
    return {options->reminders.addressSnoozeValue, options->reminders.addressSnoozeUnit};
}

void AddressReminderWindow::showRecord(qint64 id)
{
    Database &db = *context().database();
    const ReadResult<std::optional<Row>> row = db.readById(QStringLiteral("AddressBook"), id);
    const auto details = AddressDetailsDocument::read(db, id);
    // Both reads must succeed before anything changes. If the record is gone or a read fails, the
    // previous details, lines and pictures all stay, so they still belong to one and the same
    // record.
    if (row.failed() || !*row || details.failed() || !*details)
        return;
    // The lines are copied into members because the menus open later, on a click, without reading
    // the database again.
    m_emailAddresses = storedLines((*row)->text(QStringLiteral("Email")));
    m_webAddresses = storedLines((*row)->text(QStringLiteral("Internet")));
    m_mail->setVisible(!m_emailAddresses.isEmpty());
    m_web->setVisible(!m_webAddresses.isEmpty());

    AddressDetailsLabels labels;
    labels.reminderForm = true;
    labels.birthday = uiText("Birthday", "Date of Birth:");
    labels.age = uiText("Age", "Age:");
    labels.ageWillBe = uiText("Age 2", "Age will be:");
    labels.description = uiText("Description", "Description:");
    // The viewer is emptied first and the details are then built straight into its document. The
    // date passed along comes from the application's clock, not from the system directly, so the
    // age follows that clock.
    m_details->loadStored({});
    AddressDetailsDocument::build(m_details->document(), **details, context().clock().today().date(), labels);
    keepAddressDetailsFitted(m_details);
    // Brings the view back to the top, so a long record is read from its beginning.
    m_details->moveCursor(QTextCursor::Start);
}

// isHidden() tells whether the picture itself was hidden. isVisible() would also be false for as
// long as the window is not on screen.
bool AddressReminderWindow::showsMailPicture() const { return !m_mail->isHidden(); }
bool AddressReminderWindow::showsWebPicture() const { return !m_web->isHidden(); }

QMenu *AddressReminderWindow::openMailMenu() { return openLinesMenu(true); }
QMenu *AddressReminderWindow::openWebMenu() { return openLinesMenu(false); }

QMenu *AddressReminderWindow::openLinesMenu(bool mail)
{
    const QStringList &lines = mail ? m_emailAddresses : m_webAddresses;
    // When fill reports nothing to show, the method ends here and m_menu is not popped up.
    if (!AddressLinesMenu::fill(m_menu, this, lines, mail ? AddressLinesMenu::Kind::Mail : AddressLinesMenu::Kind::Web,
                                context().shell()))
        return nullptr;
    const QWidget *picture = mail ? m_mail : m_web;
    // popup() expects screen coordinates, so the picture's own bottom left corner is mapped first;
    // the menu then hangs directly below the picture.
    m_menu->popup(picture->mapToGlobal(picture->rect().bottomLeft()));
    return m_menu;
}
