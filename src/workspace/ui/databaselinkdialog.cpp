/*
 * Lets the user pick one record and hands back its title, kind and id. Everything turns on refill,
 * which reads the kind box, the filter and the date and rebuilds the list from the database; the
 * constructor, the show event and the signals of those controls all lead there. OK, Enter in the
 * list and a double click meet in accept, which turns the current row into m_picked.
 * DatabaseLinkPicker builds a new dialog for each request, so no choice carries over to the next
 * one.
 */
#include "workspace/ui/databaselinkdialog.h"

#include "controls/blueframe.h"
#include "controls/datefield.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/dialogglyphs.h"
#include "controls/leaveontab.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "platform/clock.h"
#include "shell/appcontext.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"
#include "workspace/linktargets.h"
#include "workspace/listroles.h"
#include "workspace/ui/listpictures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTableWidget>

namespace {

// Indexed by the position in the kind box, so its order has to match the captions in
// translateTexts and the test for index 0 in refill. Index 2, for example, is Passwords in both
// places.
constexpr RecordKind KindOfIndex[] = {RecordKind::Appointment, RecordKind::Address, RecordKind::Password,
                                      RecordKind::Note};
// Carries the record id on the item of a filled row. The empty row of an empty list has no item
// and so no valid id, which is how accept and the double click tell it from a record.
constexpr int IdRole = Qt::UserRole + 1;

} // namespace

DatabaseLinkDialog::DatabaseLinkDialog(AppContext &context, const HelpService *help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_context(context)
{
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(357, 360), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *picture = new QLabel(this);
    picture->setAlignment(Qt::AlignCenter);
    picture->setPixmap(ListPictures::picture(ListPicture::TitleDecoration).scaled(32, 32));
    layout->addWidget(picture, QRect(8, 15, 48, 32), {});
    m_databaseLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_databaseLabel, QRect(90, 10, 110, 13));
    m_kind = new QComboBox(this);
    m_kind->setFrame(false);
    // The entries get their captions in translateTexts. Index -1 means that no kind is chosen,
    // which refill answers with an empty list.
    m_kind->addItems({QString(), QString(), QString(), QString()});
    m_kind->setCurrentIndex(-1);
    layout->addWidget(new BlueFrame(m_kind, this), QRect(209, 6, 141, 19), {});

    m_filter = new QCheckBox(this);
    m_filter->setChecked(true);
    layout->addWidget(m_filter, QRect(90, 32, 136, 17));
    m_date = new DateField(this);
    CalendarSettings calendar;
    calendar.clock = &context.clock();
    calendar.sundayFirst = context.localeValues().sundayFirst;
    calendar.shortDayNames = context.localeValues().shortDayNames;
    calendar.todayPrefix = todayPrefixText();
    m_date->setCalendarSettings(calendar);
    m_date->editor()->setFrame(false);
    m_date->editor()->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    layout->addWidget(new BlueFrame(m_date, this), QRect(226, 30, 124, 19), {});

    m_list = new QTableWidget(1, 1, this);
    leaveOnTab(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(21);
    m_list->horizontalHeader()->setFixedHeight(21);
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The title spans the list, leaving room for the scroll bar when it shows.
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_list->setIconSize(QSize(16, 16));
    m_list->setStyleSheet(QStringLiteral(
        "QTableWidget { background: white; gridline-color: rgb(55,155,205); }"
        "QTableWidget::item:selected { background: rgb(182,206,251); color: black; }"
        "QHeaderView::section { background: rgb(255,255,225); border: none;"
        " border-bottom: 1px solid rgb(55,155,205); padding-left: 2px; }"));
    // The list gets the key presses while it has the focus, so the dialog has to watch them there
    // to catch Enter.
    m_list->installEventFilter(this);
    layout->addWidget(new BlueFrame(m_list, this), QRect(6, 56, 344, 258), {});

    auto *line = new QFrame(this);
    line->setStyleSheet(QStringLiteral("background: rgb(55,155,205); border: none;"));
    layout->addWidget(line, QRect(38, 320, 312, 1), {}, DesignLayout::Across::Stretch);
    m_ok = new DialogButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_ok->setGlyph(DialogGlyphs::ok());
    layout->addWidget(m_ok, QRect(169, 328, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(QStringLiteral("Cancel"), this);
    m_cancel->setCancel(true);
    m_cancel->setGlyph(DialogGlyphs::cancel());
    layout->addWidget(m_cancel, QRect(265, 328, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);

    connect(m_kind, &QComboBox::currentIndexChanged, this, &DatabaseLinkDialog::refill);
    // The signal is clicked, not toggled, because dateChanged ticks the box in code and refills by
    // itself; toggled would read the database twice.
    connect(m_filter, &QCheckBox::clicked, this, &DatabaseLinkDialog::refill);
    connect(m_date->editor(), &QDateTimeEdit::dateChanged, this, &DatabaseLinkDialog::dateChanged);
    // Picking the day that is already set does not change the date and gives no dateChanged, yet
    // it should still turn the filter on, hence the second signal.
    connect(m_date, &DateField::pickedFromCalendar, this, &DatabaseLinkDialog::dateChanged);
    // A double click on the empty row is dropped here, without the message that accept would show
    // for it.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (m_list->item(row, 0) && m_list->item(row, 0)->data(IdRole).isValid())
            chooseRow(row);
    });
    connect(m_ok, &DialogButton::clicked, this, &DatabaseLinkDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    if (help)
        installHelpKey(this, *help, 19);
    // These come last because both calls use the controls built above.
    translateTexts();
    refill();
}

void DatabaseLinkDialog::translateTexts()
{
    setWindowTitle(uiText("Link to Database Entry window", "Link to Database Entry"));
    m_databaseLabel->setText(uiText("Database", "Database:"));
    m_filter->setText(uiText("Filter by date option", "Filter by date:"));
    refillChoices(m_kind, {uiText("Appointments", "Appointments"), uiText("Address Book", "Address Book"),
                           uiText("Passwords", "Passwords"), uiText("Notes", "Notes")});
    // The table owns the header item and deletes the one it replaces, so making a new one at each
    // call leaves nothing behind.
    auto *header = new QTableWidgetItem(ListPictures::picture(ListPicture::TitleDecoration),
                                        uiText("Title", "Title"));
    m_list->setHorizontalHeaderItem(0, header);
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void DatabaseLinkDialog::showEvent(QShowEvent *event)
{
    {
        // Today without a refill of its own; the kind decides whether dates matter yet.
        const QSignalBlocker block(m_date->editor());
        // Unblocked, a changed date would run dateChanged and read the list once before the refill
        // below.
        m_date->editor()->setDate(m_context.clock().now().date());
    }
    refill();
    QDialog::showEvent(event);
}

// Choosing a date implies filtering by it, so the box is ticked before refill looks at it.
void DatabaseLinkDialog::dateChanged()
{
    if (m_refilling)
        return;
    if (!m_filter->isChecked())
        m_filter->setChecked(true);
    refill();
}

void DatabaseLinkDialog::refill()
{
    // While this is set, dateChanged ignores date signals, so refill is not entered again from its
    // own changes.
    m_refilling = true;
    const int index = m_kind->currentIndex();
    const bool appointments = index == 0;
    m_filter->setEnabled(appointments);
    m_date->setEnabled(appointments);

    // Starts as a present but empty list. A missing value after a read means that the read failed,
    // unlike a day without appointments, which is an empty list; after the message it is made
    // empty again, so the code below can dereference it.
    std::optional<QList<LinkPickerEntry>> entries = QList<LinkPickerEntry>{};
    Database *db = m_context.database();
    if (index >= 0 && index < 4 && db && db->isOpen()) {
        // The filter counts for appointments only. With Notes chosen, index 3, the box may still
        // be ticked, but all notes are listed.
        if (appointments && m_filter->isChecked())
            entries = appointmentsOfDate(*db, m_date->editor()->date(), m_context.localeValues().sundayFirst);
        else
            entries = linkTargets(*db, KindOfIndex[index]);
        if (!entries) {
            showMessage(this, MessageKind::Error, db->lastError());
            entries = QList<LinkPickerEntry>{};
        }
    }
    m_list->setUpdatesEnabled(false);
    // Removes the old items but not the rows. Going from five titles to none keeps one row, which
    // would otherwise still show the first title and carry its id.
    m_list->clearContents();
    // An empty list keeps one empty row.
    m_list->setRowCount(std::max<int>(1, int(entries->size())));
    const QPixmap picture = ListPictures::picture(ListPicture::NoReminder);
    for (int row = 0; row < entries->size(); ++row) {
        auto *item = new QTableWidgetItem(picture, entries->at(row).title);
        item->setData(IdRole, entries->at(row).id);
        m_list->setItem(row, 0, item);
    }
    // The first row becomes current, so OK straight after a refill takes the first record; on an
    // empty list accept finds no item there.
    m_list->setCurrentCell(0, 0);
    m_list->setUpdatesEnabled(true);
    m_refilling = false;
}

// Goes through accept, so a row without a record brings up the message and leaves the dialog open.
void DatabaseLinkDialog::chooseRow(int row)
{
    m_list->setCurrentCell(row, 0);
    accept();
}

// Calls the base class only with a record at hand; returning early keeps the dialog running after
// the message. The index test also guards the lookup in KindOfIndex, which has entries for 0 to 3
// only.
void DatabaseLinkDialog::accept()
{
    const QTableWidgetItem *item = m_list->item(m_list->currentRow(), 0);
    const int index = m_kind->currentIndex();
    if (!item || !item->data(IdRole).isValid() || index < 0 || index >= 4) {
        showMessage(this, MessageKind::Warning, uiText("Hyperlink error message #2", "No record selected."));
        return;
    }
    // Stored before the dialog closes, because pickRecord reads it once exec returns. After a
    // Cancel it is still empty.
    m_picked = PickedRecord{item->text(), KindOfIndex[index], item->data(IdRole).toLongLong()};
    QDialog::accept();
}

bool DatabaseLinkDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the list means OK, as everywhere in the window.
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // The key stops here, so it cannot go on to the default button and run accept a second
            // time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<PickedRecord> DatabaseLinkPicker::pickRecord(QWidget *over)
{
    // The dialog lives on the stack, and the picked record is returned by value before it goes.
    DatabaseLinkDialog dialog(m_context, m_help, over);
    dialog.adjustSize();
    centreWindow(&dialog, over);
    const MessageBoxUpGuard up;
    dialog.exec();
    return dialog.picked();
}
