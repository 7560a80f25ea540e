/*
 * Keeps the due reminders of one kind in a list until they are snoozed or dismissed. fill()
 * appends what the kind's takeDueReminders() hands over, and the selected row drives the position
 * and the details through showDetails(). Snoozing one row writes first and removes the row
 * afterwards; closing writes for all the rows left, with m_dismissed choosing between dismissing
 * and snoozing. Record changes made elsewhere arrive through DataEvents and update or remove their
 * row. Removing the last reminder closes the window, which then deletes itself.
 */
#include "reminders/ui/reminderwindow.h"

#include "controls/focusleaving.h"
#include "controls/imagebutton.h"
#include "controls/leaveontab.h"
#include "controls/numericedit.h"
#include "controls/picturebutton.h"
#include "controls/plainlabel.h"
#include "platform/clock.h"
#include "platform/soundplayer.h"
#include "reminders/reminderstore.h"
#include "reminders/snooze.h"
#include "reminders/ui/reminderpositionlabels.h"
#include "shell/appcontext.h"
#include "shell/optionsrules.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/menupictures.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionswindow.h"
#include "shell/ui/shellartwork.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {
constexpr int PictureColumnWidth = 18;
// Also the divisor in fitRows(), so the row count there matches what the view draws.
constexpr int ReminderRowHeight = 18;

// Previous and next: sunk one pixel while pressed.
PictureButton *arrowButton(QWidget *parent, bool next)
{
    auto *button = new PictureButton(ShellArtwork::arrow(next, 16), parent);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
} // namespace

// The held picture is painted from the released one: a filled face, a frame, and the same picture
// moved one pixel right and down so that it looks pressed.
ImageButton *reminderToolButton(QWidget *parent, int picture)
{
    const QPixmap released = menuPicture(picture).pixmap(20, 20);
    QPixmap held(released.size());
    held.fill(QColor(182, 206, 251));
    QPainter p(&held);
    p.setPen(QColor(55, 155, 205));
    // A one pixel pen draws the right and bottom edges one pixel outside the rectangle. On a face
    // 20 pixels wide the width of 19 puts the right edge in column 19, the last one.
    p.drawRect(held.rect().adjusted(0, 0, -1, -1));
    p.drawPixmap(1, 1, released);
    // Painting has to end before the pixmap is handed on.
    p.end();
    auto *button = new ImageButton(parent);
    button->setPictures(released, held);
    button->setHeldBy(ImageButton::HeldBy::LeftButton);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Builds the controls without their texts, which come when the kind's translateTexts() calls
// translateSharedTexts(). The details area stays empty for the kind to fill.
ReminderWindow::ReminderWindow(AppContext &context, SoundPlayer &sound, RecordKind kind, QWidget *parent)
    : QWidget(parent, Qt::Window), m_context(context), m_sound(sound), m_kind(kind)
{
    // Qt deletes the window through the event loop after an accepted close, so a method that has
    // called close() may still use the members until it returns.
    setAttribute(Qt::WA_DeleteOnClose);

    m_edit = reminderToolButton(this, MenuPicture::Edit);
    m_delete = reminderToolButton(this, MenuPicture::Delete);
    auto *previous = arrowButton(this, false);
    auto *next = arrowButton(this, true);
    m_position = new ReminderPositionLabels(this);

    m_toolRow = new QHBoxLayout;
    m_toolRow->addWidget(m_edit);
    m_toolRow->addWidget(m_delete);
    m_toolRow->addStretch();
    m_toolRow->addWidget(previous);
    m_toolRow->addWidget(m_position);
    m_toolRow->addWidget(next);

    m_list = new QTableView(this);
    leaveOnTab(m_list);
    m_list->setModel(&m_model);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->horizontalHeader()->hide();
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(ReminderRowHeight);
    m_list->horizontalHeader()->setSectionResizeMode(ReminderListModel::TitleColumn, QHeaderView::Stretch);
    m_list->horizontalHeader()->setSectionResizeMode(ReminderListModel::PictureColumn, QHeaderView::Fixed);
    m_list->horizontalHeader()->resizeSection(ReminderListModel::PictureColumn, PictureColumnWidth);
    m_list->setShowGrid(false);
    m_list->setStyleSheet(QStringLiteral("QTableView::item { border-bottom: 1px solid silver; }"
                                         "QTableView::item:selected { background: rgb(182,206,251); color: black; }"));
    m_list->setMinimumHeight(4 * ReminderRowHeight + 4);
    m_list->setMouseTracking(true);

    m_details = new QVBoxLayout;

    m_snoozeCaption = plainLabel(new QLabel(this));
    m_amount = new NumericEdit(this);
    m_amount->setRange(1, 100);
    m_amount->setPosition(5);
    // Written before textChanged is connected below, so this first text does not run
    // checkAmount().
    m_amount->writePosition();
    m_amount->edit()->installEventFilter(this);
    m_unit = new QComboBox(this);
    // Four blank entries hold the places for the unit names. Their order counts, because
    // snoozeMoment() turns the index straight into a SnoozeUnit.
    m_unit->addItems({QString(), QString(), QString(), QString()});
    m_snooze = new QPushButton(this);
    QFont bold = m_snooze->font();
    bold.setBold(true);
    m_snooze->setFont(bold);
    m_snooze->setStyleSheet(QStringLiteral("color: rgb(3,126,226);"));
    m_snooze->setFlat(true);
    m_snooze->setCursor(Qt::PointingHandCursor);
    m_dismiss = new QPushButton(this);

    auto *snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(m_amount);
    snoozeRow->addWidget(m_unit);
    snoozeRow->addWidget(m_snooze);
    snoozeRow->addStretch();
    snoozeRow->addWidget(m_dismiss);

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(m_toolRow);
    m_layout->addWidget(m_list, 1);
    m_layout->addLayout(m_details, 1);
    m_layout->addWidget(m_snoozeCaption);
    m_layout->addLayout(snoozeRow);

    // Has to follow setModel(), which gives the view a new selection model; a connection to the
    // earlier one would report nothing.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { showDetails(current.row()); });
    // isListed() keeps the blank filler rows from acting as records, here and in the handlers
    // below.
    connect(m_list, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.column() == ReminderListModel::PictureColumn && m_model.isListed(index.row()) && m_commands.showRecord)
            m_commands.showRecord(m_model.idAt(index.row()));
    });
    connect(m_list, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.column() == ReminderListModel::TitleColumn && m_model.isListed(index.row()) && m_commands.openEditor)
            m_commands.openEditor(m_model.idAt(index.row()));
    });
    connect(m_edit, &ImageButton::clicked, this, [this] {
        if (m_model.isListed(selectedRow()) && m_commands.openEditor)
            m_commands.openEditor(m_model.idAt(selectedRow()));
    });
    connect(m_delete, &ImageButton::clicked, this, [this] {
        if (m_model.isListed(selectedRow()) && m_commands.deleteRecord)
            m_commands.deleteRecord(m_model.idAt(selectedRow()));
    });
    connect(previous, &PictureButton::clicked, this, [this] {
        if (selectedRow() > 0)
            selectRow(selectedRow() - 1);
    });
    // Stops at the last reminder, not at the last row of the view: with 3 reminders and row 2
    // selected, 2 < 2 fails and the blank rows below are not entered.
    connect(next, &PictureButton::clicked, this, [this] {
        if (reminderCount() >= 2 && selectedRow() < reminderCount() - 1)
            selectRow(selectedRow() + 1);
    });
    connect(m_snooze, &QPushButton::clicked, this, &ReminderWindow::snoozeSelected);
    connect(m_amount->edit(), &QLineEdit::textChanged, this, [this] { checkAmount(true); });
    connect(m_dismiss, &QPushButton::clicked, this, &ReminderWindow::dismiss);
    connect(&m_context.events(), &DataEvents::recordChanged, this, &ReminderWindow::onRecordChanged);
    connect(&m_context.events(), &DataEvents::recordDeleted, this, &ReminderWindow::onRecordDeleted);
}

ReminderWindow::~ReminderWindow() = default;

void ReminderWindow::setDetailsStretch(int stretch) { m_layout->setStretchFactor(m_details, stretch); }

void ReminderWindow::translateSharedTexts()
{
    m_edit->setHint(uiText("Edit", "Edit"));
    m_delete->setHint(uiText("Delete", "Delete"));
    m_position->translateTexts();
    m_snoozeCaption->setText(uiText("Remind once again in", "Remind once again in:"));
    m_unit->setItemText(0, uiText("Minutes", "Minutes"));
    m_unit->setItemText(1, uiText("Hours", "Hours"));
    m_unit->setItemText(2, uiText("Days", "Days"));
    m_unit->setItemText(3, uiText("Weeks", "Weeks"));
    m_snooze->setText(uiText("Snooze", "Snooze"));
    m_dismiss->setText(uiText("Dismiss Button", "Dismiss"));
}

// The order matters. The old count and selection are read before the model grows, and the rows are
// in place before announce() tells the others. Only a list that was empty gets its first row
// selected, so reminders that arrive later do not move the user's selection.
ReminderFill ReminderWindow::fill()
{
    const bool wasEmpty = m_model.reminderCount() == 0;
    const int selected = selectedRow();
    ReminderFill fill = takeDueReminders();
    m_model.append(fill.listed);
    fitRows();
    if (!fill.listed.isEmpty())
        announce();
    if (wasEmpty && m_model.reminderCount() > 0)
        selectRow(0);
    else
        showDetails(selected);
    if (!fill.sound.isEmpty())
        m_sound.play(fill.sound);
    return fill;
}

// Gives -1 when nothing is selected, which the callers pass through isListed() or compare as a
// number.
int ReminderWindow::selectedRow() const { return m_list->currentIndex().row(); }

void ReminderWindow::selectRow(int row)
{
    if (!m_model.isListed(row))
        return;
    m_list->setCurrentIndex(m_model.index(row, ReminderListModel::TitleColumn));
    // currentRowChanged is not emitted when the row is already current, as it may be after a
    // removal put another record there. The direct call shows the details in that case too.
    showDetails(row);
}

QString ReminderWindow::positionText() const { return m_position->text(); }

// Both values are kept usable whatever the options hold: a unit of 7 becomes 3 and one of -1
// becomes 0, the ends of the unit list.
void ReminderWindow::setSnooze(int amount, int unit)
{
    m_amount->setPosition(amount);
    m_amount->writePosition();
    m_unit->setCurrentIndex(std::clamp(unit, 0, 3));
}

// The position is brought up to date even for no row or a blank one; the details are then left as
// they were.
void ReminderWindow::showDetails(int row)
{
    const ReminderPosition position = reminderPosition(row, m_model.reminderCount());
    m_position->setPosition(position.number, position.count);
    if (m_model.isListed(row) && m_context.database())
        showRecord(m_model.idAt(row));
}

void ReminderWindow::announce() { emit m_context.events().remindersChanged(m_kind); }

// The caller has already stored what it wanted for this row. When the last one goes, close() leads
// to snoozeAll() or dismissAll() with no ids, and both return without writing. The model is given
// the old selection so that it can name the row to select next.
void ReminderWindow::removeRow(int row)
{
    const int next = m_model.removeReminder(row, selectedRow());
    if (m_model.reminderCount() == 0) {
        close();
        return;
    }
    fitRows();
    selectRow(next);
}

// Counts from the present time, not from when the reminder was due, and takes the amount from the
// control's position, not from its raw text.
Moment ReminderWindow::snoozeMoment() const
{
    return computeSnoozeMoment(m_context.clock().now(), m_amount->position(), SnoozeUnit(m_unit->currentIndex()));
}

void ReminderWindow::snoozeSelected()
{
    const int row = selectedRow();
    if (!m_model.isListed(row))
        return;
    // Taken now, because after removeRow() the row number stands for another reminder or for none.
    const qint64 id = m_model.idAt(row);
    QList<qint64> armed;
    QString error;
    // Stored before the row is removed, so a refused write leaves the reminder listed for another
    // try.
    if (!storeSnooze({id}, snoozeMoment(), armed, error)) {
        writeFailed(error);
        return;
    }
    removeRow(row);
    announce();
    // The row goes in either case, but an open editor is told only if the store reports that it
    // wrote this id.
    if (armed.contains(id) && m_commands.reminderSnoozed)
        m_commands.reminderSnoozed(id);
}

// Only sets the choice; the writing happens in closeEvent(), which close() reaches.
void ReminderWindow::dismiss()
{
    m_dismissed = true;
    close();
}

void ReminderWindow::writeFailed(const QString &error)
{
    const QString text = databaseWriteFailedMessage(error);
    showMessage(this, MessageKind::Error, text);
}

// Snoozes the whole list to one common moment. True means the window may close, which includes an
// empty list; false makes closeEvent() refuse.
bool ReminderWindow::snoozeAll()
{
    const QList<qint64> ids = m_model.ids();
    if (ids.isEmpty())
        return true;
    QList<qint64> armed;
    QString error;
    if (!storeSnooze(ids, snoozeMoment(), armed, error)) {
        writeFailed(error);
        return false;
    }
    for (const qint64 id : armed) {
        if (m_commands.reminderSnoozed)
            m_commands.reminderSnoozed(id);
    }
    announce();
    return true;
}

// storeDismiss() reports no result, so unlike a snooze this cannot hold the window open.
void ReminderWindow::dismissAll()
{
    const QList<qint64> ids = m_model.ids();
    if (ids.isEmpty())
        return;
    storeDismiss(ids);
    announce();
}

// A change of another kind, or of a record not in the list, gives row -1 and is ignored.
// stillListed() decides whether the changed record keeps its place.
void ReminderWindow::onRecordChanged(RecordKind kind, qint64 id)
{
    const int row = kind == m_kind ? m_model.rowOf(id) : -1;
    if (row < 0)
        return;
    const std::optional<ListedReminder> listed = stillListed(id);
    if (!listed) {
        removeRow(row);
        return;
    }
    m_model.setTitle(row, listed->title);
    // Other rows need only the new title, since the details show the selected record alone.
    if (row == selectedRow())
        showDetails(row);
}

void ReminderWindow::onRecordDeleted(RecordKind kind, qint64 id)
{
    const int row = kind == m_kind ? m_model.rowOf(id) : -1;
    if (row >= 0)
        removeRow(row);
}

void ReminderWindow::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Cleared at each show, so an earlier Dismiss does not decide how a later close is handled.
    m_dismissed = false;
    // Each show puts the options' defaults over an amount typed before. Without options the
    // constructor's 5 and the first unit stay.
    if (m_context.options()) {
        const auto [amount, unit] = snoozeDefaults();
        setSnooze(amount, unit);
    }
    m_list->setFocus();
}

void ReminderWindow::closeEvent(QCloseEvent *e)
{
    // Once a close has begun, a further close event skips the writing, so the reminders are not
    // stored twice. The flag is taken back only when the snooze failed, which lets the next
    // attempt write again.
    if (!m_closing) {
        m_closing = true;
        m_sound.stop();
        // A refused snooze keeps the window, so the user can try again or dismiss knowingly.
        if (m_dismissed) {
            dismissAll();
        } else if (!snoozeAll()) {
            m_closing = false;
            e->ignore();
            return;
        }
    }
    QWidget::closeEvent(e);
}

void ReminderWindow::keyPressEvent(QKeyEvent *e)
{
    // Goes through close(), so Escape snoozes what is listed just as the close box does.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ReminderWindow::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    fitRows();
}

void ReminderWindow::checkAmount(bool typing)
{
    const QString text = m_amount->edit()->text();
    if (const std::optional<int> value = parseOptionsNumber(text)) {
        // The control may settle on another position than the one typed, as for a number outside 1
        // to 100; then its own value is written back. That raises textChanged and comes here
        // again, where text and position agree and it ends.
        m_amount->setPosition(*value);
        if (m_amount->position() != *value)
            m_amount->writePosition();
        return;
    }
    // Replacing 5 by 10 may pass through an empty field, so no message comes while typing.
    // eventFilter() calls with false once the focus has left.
    if (typing && text.trimmed().isEmpty())
        return;
    showMessage(this, MessageKind::Warning, OptionsWindow::rangeMessage(m_amount->minimum(), m_amount->maximum()));
    m_amount->writePosition();
    m_amount->edit()->setFocus();
}

bool ReminderWindow::eventFilter(QObject *watched, QEvent *e)
{
    // An emptied amount is checked when the focus moves to another control, not when the window
    // loses the activation (as it does to the message box itself) or the field goes away.
    if (watched == m_amount->edit() && e->type() == QEvent::FocusOut
        && leavesForAnotherControl(static_cast<QFocusEvent *>(e)) && m_amount->edit()->text().trimmed().isEmpty())
        checkAmount(false);
    return QWidget::eventFilter(watched, e);
}

// Blank rows keep the list filled to its height.
void ReminderWindow::fitRows()
{
    // Whole rows only: a viewport 130 pixels high gives 130 / 18 = 7, and one of 50 gives 2, which
    // is raised to 4.
    m_model.setMinimumRows(std::max(4, m_list->viewport()->height() / ReminderRowHeight));
}
