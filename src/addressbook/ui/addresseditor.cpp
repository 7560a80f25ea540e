/*
 * Lets the user add or edit one contact record on two pages, one with the title, field grid,
 * addresses, photo and birthday reminder, the other with a rich text description. create() builds
 * the controls and fill() copies a ContactRecord into them. currentRecord() reads them back over
 * m_record, which holds what no control shows, such as the alarm settings. storeRecord() writes
 * that through ContactStore and makes it the new m_record. unsavedEdit() and applyRecovered() turn
 * the same state into bytes and back, so the two must agree on the order of the values.
 */
#include "addressbook/ui/addresseditor.h"

#include "addressbook/contactphoto.h"
#include "addressbook/ui/fieldgrid.h"
#include "addressbook/ui/photobox.h"
#include "appointments/ui/appointmenteditordialogs.h"
#include "controls/blueframe.h"
#include "controls/datefield.h"
#include "controls/dialogbutton.h"
#include "controls/flatbuttonfocus.h"
#include "controls/linefield.h"
#include "controls/numericedit.h"
#include "controls/plainlabel.h"
#include "controls/tabbutton.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "richtext/ui/richtexttoolbar.h"
#include "richtext/ui/editorcommands.h"
#include "richtext/ui/richtextview.h"
#include "shell/appcontext.h"
#include "shell/databasemessages.h"
#include "shell/ui/numbercheck.h"
#include "shell/settingsstore.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/addresslinesmenu.h"
#include "shell/ui/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {


// fill() picks between these two by whether the record has an id; translateTexts() falls back on
// the mode text for the window title while no language is loaded.
const QString AddModeText = QStringLiteral("Address Book - add new record");
const QString EditModeText = QStringLiteral("Address Book - edit record");

QToolButton *textButton(const QString &text)
{
    auto *button = new QToolButton;
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QPlainTextEdit *addressBox()
{
    auto *box = new QPlainTextEdit;
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setFrameShape(QFrame::NoFrame);
    // The address boxes are stops in the editor's tab chain, so Tab has to leave them; by default
    // QPlainTextEdit would insert a tab character instead.
    box->setTabChangesFocus(true);
    return box;
}

} // namespace

AddressEditor::AddressEditor(const AddressEditorServices &services)
    : RecordEditorWindow(services.base,
                         RecordEditorSetup{RecordKind::Address, QStringLiteral("Address"), HelpContext, designedSize(),
                                           AddModeText, EditModeText})
    , m_services(services)
{
    buildControls();
}

void AddressEditor::buildControls()
{
    // The services may come without an AppContext. The options are then null, and the calendar
    // clock, the address menu and saving each make the same check before they use it.
    const Options *options = services().context ? services().context->options() : nullptr;
    m_richText = new RichTextEditor(RichTextEditor::Layout::OnePage, this, options, this);
    // The flag decides whether the description is written back. Until it is set, currentRecord()
    // passes on m_record's stored bytes untouched, so a description that load() reported as
    // damaged is not replaced when only another field is changed.
    connect(m_richText, &RichTextEditor::changed, this, [this] {
        m_descriptionEdited = true;
        markChanged();
    });

    m_generalTab = new TabButton(QStringLiteral("General"));
    m_descriptionTab = new TabButton(QStringLiteral("Description"));
    m_generalTab->setMode(true);
    connect(m_generalTab, &TabButton::clicked, this, [this] { showPage(RichTextEditor::Page::General); });
    connect(m_descriptionTab, &TabButton::clicked, this, [this] { showPage(RichTextEditor::Page::Description); });

    auto *description = new QWidget;
    auto *descriptionBox = new QVBoxLayout(description);
    descriptionBox->setContentsMargins(4, 4, 4, 4);
    descriptionBox->addWidget(m_richText->descriptionPane());
    m_richText->descriptionPane()->show();

    m_pages = new QStackedWidget;
    // The order matters: index 0 is the General page and index 1 the Description page in
    // showPage(), in the currentChanged handler below and in eventFilter()'s test for F3.
    m_pages->addWidget(buildGeneralPage());
    m_pages->addWidget(description);
    // A refused birth date brings its page forward by the stack (TypedInput): the tabs follow.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this](int index) {
        // markPage() and not showPage(), which would also move the focus to the title or the text,
        // away from the field that brought its page forward.
        markPage(index == 0 ? RichTextEditor::Page::General : RichTextEditor::Page::Description);
    });

    m_deleteEmpty = new QCheckBox(QStringLiteral("Delete empty fields"));
    // clicked() is sent for the user's clicks but not for setChecked(), so showing() and fill()
    // can set the check boxes without running their handlers. Code that ticks a box and wants the
    // effect has to call the handler itself, as reminderSnoozed() does.
    connect(m_deleteEmpty, &QCheckBox::clicked, this, [this] { markChanged(); });

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(6, 6, 6, 0);
    tabs->setSpacing(0);
    tabs->addWidget(m_generalTab);
    tabs->addWidget(m_descriptionTab);
    tabs->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 4, 6, 0);
    bottom->addWidget(m_deleteEmpty);
    bottom->addStretch();
    auto *box = new QVBoxLayout(contentArea());
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(tabs);
    box->addWidget(m_pages, 1);
    box->addLayout(bottom);

    // Reading order, each control once; the "..." buttons and the address pictures have no tab stop.
    // The text's toolbar comes last, so that Tab from a field still goes on to the next field.
    QList<QPointer<QWidget>> chain{m_generalTab, m_descriptionTab, m_title, m_grid, m_browse, m_addField,
                                   m_removeField, m_moveUp, m_moveDown, m_email, m_web, m_birthday,
                                   m_birthDate->editor(), m_remind, m_amount->edit(), m_unit,
                                   m_richText->view(RichTextEditor::Page::Description), m_deleteEmpty, ok(),
                                   cancel(), apply()};
    // The toolbar may be missing; the chain then simply ends with the Apply button.
    if (RichTextToolbar *toolbar = m_richText->fullToolbar())
        for (QWidget *stop : toolbar->tabStops())
            chain << stop;
    setTabChain(chain);
}

// Creates and connects the page's controls first, then lays them out. buildControls() puts these
// members in the tab chain, so it must call this before it builds the chain. A control added here
// for a new record value also needs its line in fill(), currentRecord() and both recovery methods,
// or the value is lost on the way.
QWidget *AddressEditor::buildGeneralPage()
{
    m_titleLabel = plainLabel(new QLabel(QStringLiteral("Title:")));
    m_title = new QLineEdit;
    m_title->setFrame(false);
    // The same 250 as in fill(), which cuts a longer stored title to fit and notes the cut in
    // m_valueCut.
    m_title->setMaxLength(250);
    // eventFilter() follows the focus going in and out of the title, which is how a title typed by
    // the user is told from one that rebuildTitle() sets.
    m_title->installEventFilter(this);
    connect(m_title, &QLineEdit::textChanged, this, [this] { markChanged(); });

    m_grid = new FieldGrid;
    connect(m_grid, &FieldGrid::modified, this, [this] { markChanged(); });
    connect(m_grid, &FieldGrid::titleSourceChanged, this, &AddressEditor::rebuildTitle);

    m_addField = textButton(QStringLiteral("Add new field"));
    m_removeField = textButton(QStringLiteral("Remove field"));
    m_moveUp = textButton(QStringLiteral("Move up"));
    m_moveDown = textButton(QStringLiteral("Move down"));
    connect(m_addField, &QToolButton::clicked, this, &AddressEditor::addField);
    connect(m_removeField, &QToolButton::clicked, this, &AddressEditor::removeField);
    connect(m_moveUp, &QToolButton::clicked, this, [this] { moveField(-1); });
    connect(m_moveDown, &QToolButton::clicked, this, [this] { moveField(1); });

    m_emailLabel = plainLabel(new QLabel(QStringLiteral("Email:")));
    m_webLabel = plainLabel(new QLabel(QStringLiteral("Internet:")));
    m_email = addressBox();
    m_web = addressBox();
    connect(m_email, &QPlainTextEdit::textChanged, this, [this] {
        updateAddressCursors();
        markChanged();
    });
    connect(m_web, &QPlainTextEdit::textChanged, this, [this] {
        updateAddressCursors();
        markChanged();
    });
    m_emailButton = new QToolButton;
    m_emailButton->setText(QStringLiteral("@"));
    m_webButton = new QToolButton;
    m_webButton->setText(QString(QChar(0x2197)));
    for (QToolButton *b : {m_emailButton, m_webButton}) {
        b->setAutoRaise(true);
        b->setFixedSize(20, 18);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QToolButton { color: rgb(3,126,226); font-weight: bold; }"));
    }
    m_emailButton->setAccessibleName(QStringLiteral("Email"));
    m_webButton->setAccessibleName(QStringLiteral("Internet"));
    connect(m_emailButton, &QToolButton::clicked, this, [this] { showAddressMenu(true); });
    connect(m_webButton, &QToolButton::clicked, this, [this] { showAddressMenu(false); });

    m_photo = new PhotoBox;
    connect(m_photo, &PhotoBox::deleteClicked, this, [this] { markChanged(); });
    m_loadPhotoLabel = plainLabel(new QLabel(QStringLiteral("Load photo:")));
    m_browse = new QToolButton;
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setAutoRaise(true);
    showFocusWhenFlat(m_browse); // a Tab stop
    m_browse->setCursor(Qt::PointingHandCursor);
    m_browse->setToolTip(QStringLiteral("Browse"));
    m_browse->setAccessibleName(QStringLiteral("Browse"));
    connect(m_browse, &QToolButton::clicked, this, &AddressEditor::browsePhoto);

    m_birthday = new QCheckBox(QStringLiteral("Date of Birth:"));
    connect(m_birthday, &QCheckBox::clicked, this, &AddressEditor::birthdayClicked);
    m_birthDate = new DateField;
    if (services().context) {
        CalendarSettings calendar;
        calendar.clock = &services().context->clock(); // today, for a two-digit year
        m_birthDate->setCalendarSettings(calendar);
    }
    m_birthDate->editor()->setFrame(false);
    m_birthDate->editor()->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(m_birthDate->editor(), &QDateTimeEdit::dateTimeChanged, this, [this] { markChanged(); });
    connect(m_birthDate, &DateField::pickedFromCalendar, this, [this] { markChanged(); });

    m_remind = new QCheckBox(QStringLiteral("Remind before:"));
    connect(m_remind, &QCheckBox::clicked, this, &AddressEditor::remindClicked);
    m_amount = new NumericEdit;
    // applyRecovered() holds a recovered amount to the same 0 to 100, so the two ranges have to
    // change together; amountEdited() takes the limits for its warning from the control.
    m_amount->setRange(0, 100);
    m_amount->setFixedSize(44, 18);
    // Typed text goes through amountEdited(), which checks and corrects it; a change of position
    // only marks the record as changed.
    connect(m_amount->edit(), &QLineEdit::textChanged, this, &AddressEditor::amountEdited);
    connect(m_amount, &NumericEdit::positionChanged, this, [this] { markChanged(); });
    m_unit = new QComboBox;
    m_unit->setFrame(false);
    // The index is what counts, not the text: 0 stands for days and 1 for weeks in fill() and
    // currentRecord(). translateTexts() must refill the choices in this same order, or stored
    // reminders would change their unit with the language.
    m_unit->addItems({QStringLiteral("Days"), QStringLiteral("Weeks")});
    connect(m_unit, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    m_alarmButton = new QToolButton;
    m_alarmButton->setText(QStringLiteral("..."));
    m_alarmButton->setToolTip(QStringLiteral("Advanced options"));
    m_alarmButton->setAccessibleName(QStringLiteral("Advanced options"));
    m_alarmButton->setStyleSheet(QStringLiteral("QToolButton { font-weight: bold; color: rgb(3,126,226); }"));
    connect(m_alarmButton, &QToolButton::clicked, this, &AddressEditor::alarmOptions);

    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_titleLabel, 0, 0);
    grid->addWidget(framedField(m_title), 0, 1, 1, 2);

    auto *gridFrame = new BlueFrame(m_grid);
    gridFrame->setMinimumHeight(90);
    auto *photoColumn = new QVBoxLayout;
    photoColumn->setSpacing(2);
    auto *loadRow = new QHBoxLayout;
    loadRow->setSpacing(2);
    loadRow->addWidget(m_loadPhotoLabel);
    loadRow->addWidget(m_browse);
    photoColumn->addLayout(loadRow);
    photoColumn->addWidget(m_photo, 0, Qt::AlignHCenter);
    photoColumn->addStretch();
    auto *upper = new QHBoxLayout;
    upper->setSpacing(8);
    upper->addWidget(gridFrame, 1);
    upper->addLayout(photoColumn);
    grid->addLayout(upper, 1, 0, 1, 3);
    auto *fieldButtons = new QHBoxLayout;
    fieldButtons->setSpacing(4);
    for (QToolButton *b : {m_addField, m_removeField, m_moveUp, m_moveDown})
        fieldButtons->addWidget(b);
    fieldButtons->addStretch();
    grid->addLayout(fieldButtons, 2, 0, 1, 3);

    auto *addresses = new QGridLayout;
    addresses->setHorizontalSpacing(8);
    addresses->setVerticalSpacing(2);
    auto labelRow = [](QToolButton *button, QLabel *label) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(button);
        row->addWidget(label);
        row->addStretch();
        return row;
    };
    addresses->addLayout(labelRow(m_emailButton, m_emailLabel), 0, 0);
    addresses->addLayout(labelRow(m_webButton, m_webLabel), 0, 1);
    for (QPlainTextEdit *box : {m_email, m_web}) {
        QWidget *frame = framedField(box, false);
        frame->setMinimumSize(60, 50);
        frame->setMaximumHeight(70);
        addresses->addWidget(frame, 1, box == m_email ? 0 : 1);
    }
    grid->addLayout(addresses, 3, 0, 1, 3);

    auto *birthdayRow = new QHBoxLayout;
    birthdayRow->setSpacing(4);
    birthdayRow->addWidget(m_birthday);
    birthdayRow->addWidget(framedField(m_birthDate));
    birthdayRow->addSpacing(10);
    birthdayRow->addWidget(m_remind);
    auto *amountFrame = new BlueFrame(m_amount);
    amountFrame->setFixedSize(46, 20);
    birthdayRow->addWidget(amountFrame);
    birthdayRow->addWidget(framedField(m_unit));
    birthdayRow->addWidget(m_alarmButton);
    birthdayRow->addStretch();
    grid->addLayout(birthdayRow, 4, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(1, 1);

    // The grid's last value hands Tab on to what follows it in reading order: the photo's Browse.
    m_grid->setNextWidget(m_browse);
    return page;
}

// --- Opening ---------------------------------------------------------------------------------

AddressEditor *AddressEditor::create(const AddressEditorServices &services, const ContactRecord &record,
                                     bool startModified)
{
    // The controls are filled before the window is shown, and the warnings come after it, so that
    // their message boxes have a visible editor behind them. Apply is enabled last for
    // startModified, once filling is over.
    auto *editor = new AddressEditor(services);
    editor->fill(record);
    editor->showEditor();
    if (startModified)
        editor->setApplyEnabled(true);
    if (record.birthdayDamaged)
        editor->warn(storedDateDamagedMessage());
    if (editor->m_descriptionDamaged)
        editor->warn(storedTextDamagedMessage());
    return editor;
}

// Serves both the opening of a record and applyRecovered(), so it must set every control and not
// rely on the state of a fresh editor.
void AddressEditor::fill(const ContactRecord &record)
{
    FillScope filling(this);
    m_record = record;
    // An id of 0 stands for a record not stored yet; currentRecord() turns it back into an empty
    // optional.
    setRecordId(record.id.value_or(0));
    setOwnerId(record.ownerId.toLongLong());
    setModeText(record.id ? EditModeText : AddModeText);
    // This assignment resets m_valueCut, so it has to come before the cuts below, which only ever
    // set it to true. storeRecord() reads the flag to tell the user that a value was shortened.
    m_valueCut = fillLineField(m_title, record.title, 250);
    m_descriptionDamaged = !m_richText->load(record.description);
    // Cleared after load(), because the handler for the text's changed signal sets the flag
    // whatever the cause, and loading is not an edit by the user.
    m_descriptionEdited = false;
    // Values longer than a line field holds are shown, and saved, cut.
    const auto cut = [this](const QString &stored) {
        if (stored.size() <= LineFieldLength)
            return stored;
        m_valueCut = true;
        return stored.left(LineFieldLength);
    };
    // An address box wraps its lines, and a wrapped line of thousands of characters is laid out
    // anew for every row it takes: an address line is kept to what a list shows of a value.
    const auto cutLines = [this, &cut](const QString &stored) {
        // Two limits apply in turn: the whole text is cut to LineFieldLength first, then each
        // remaining line is shortened if it is longer than ShownLineLength. Either one sets
        // m_valueCut.
        QStringList lines = cut(stored).split(QLatin1Char('\n'));
        for (QString &line : lines) {
            if (line.size() > ShownLineLength) {
                line = shownLine(line);
                m_valueCut = true;
            }
        }
        return lines.join(QLatin1Char('\n'));
    };
    m_email->setPlainText(cutLines(record.email));
    m_web->setPlainText(cutLines(record.internet));
    updateAddressCursors();
    m_photo->setStoredBytes(record.photo);
    m_birthday->setChecked(record.birthdayTicked);
    // A birth date that cannot be made into a Moment gives a default one, so that no date from an
    // earlier fill() stays in the field.
    m_birthDate->setMoment(Moment::fromDate(record.birthDate).value_or(Moment()));
    m_remind->setChecked(record.remindTicked);
    m_amount->setPosition(record.amount);
    m_amount->writePosition();
    m_unit->setCurrentIndex(record.weeks ? 1 : 0);
    FieldList fields = record.fields;
    // The cuts are made on a copy, so m_record.fields still holds the full values. currentRecord()
    // takes the rows from the grid, though, so it is the cut ones that get saved.
    for (int i = 0; i < fields.count(); ++i) {
        if (fields.at(i).value.size() > LineFieldLength)
            fields.setValue(i, cut(fields.at(i).value));
    }
    m_grid->setFields(fields);
}

void AddressEditor::showing()
{
    translateTexts();
    updateReminderControls();
    {
        FillScope filling(this);
        // This box is a setting of the program and not part of the record: it starts from the
        // startup values, or ticked without a context, and storeRecord() writes it back there.
        // Setting it is therefore not a change to the record.
        const bool deleteEmpty = services().context ? services().context->startupValues().deleteEmptyFields : true;
        m_deleteEmpty->setChecked(deleteEmpty);
    }
    m_richText->showStarted();
    showPage(RichTextEditor::Page::General);
    m_title->setFocus();
}

// --- State -----------------------------------------------------------------------------------

ContactRecord AddressEditor::currentRecord() const
{
    ContactRecord r = m_record;
    r.id = recordId() ? std::optional<qint64>(recordId()) : std::nullopt;
    r.title = m_title->text();
    if (m_descriptionEdited)
        r.description = m_richText->store();
    r.email = m_email->toPlainText();
    r.internet = m_web->toPlainText();
    r.photo = m_photo->bytes();
    // The date, the reminder's amount and its unit are taken even when the boxes that enable them
    // are unticked, so unticking a box does not wipe the values behind it.
    r.birthdayTicked = m_birthday->isChecked();
    r.birthDate = m_birthDate->moment().date();
    r.remindTicked = m_remind->isChecked();
    r.amount = m_amount->position();
    r.weeks = m_unit->currentIndex() == 1;
    r.fields = fieldsShown();
    return r;
}

// --- Kept changes ----------------------------------------------------------------------------

namespace {
// Has to be raised whenever the order or the types written by unsavedEdit() change.
// applyRecovered() refuses any other number, where it would otherwise read the old bytes into the
// wrong fields.
constexpr quint32 RecoveryStateVersion = 1;
}

std::optional<RecoveredEdit> AddressEditor::unsavedEdit() const
{
    // An editor without changes has nothing to recover, and the caller gets an empty optional.
    if (!isDirty())
        return std::nullopt;
    const ContactRecord r = currentRecord();
    RecoveredEdit edit;
    edit.kind = RecordKind::Address;
    edit.recordId = recordId();
    edit.ownerId = ownerId();
    edit.title = r.title;
    QDataStream out(&edit.state, QIODevice::WriteOnly);
    // QDataStream's encoding of Qt types depends on its version. Pinning it on both sides lets
    // bytes written under one Qt release be read under a later one.
    out.setVersion(QDataStream::Qt_6_4);
    // The flag goes ahead of the description because the text follows only when it was edited; the
    // reader needs the flag to know whether to expect it. Without it the recovering editor keeps
    // the description of the record it already shows.
    out << RecoveryStateVersion << r.title << m_descriptionEdited;
    if (m_descriptionEdited)
        out << r.description;
    // The casts to qint32 fix the width of the numbers to what applyRecovered() reads. The row
    // count comes last, just before the rows: with three fields, a 3 is followed by nine values, a
    // name, a value and a tick for each row.
    out << r.photo << r.email << r.internet << r.birthdayTicked << r.birthDate << r.birthdayDamaged << r.remindTicked
        << qint32(r.amount) << r.weeks << r.alarm.playSound << r.alarm.soundFile << r.alarm.alarmAction
        << r.alarm.alarmTasks << r.snoozed << qint32(r.fields.count());
    for (const ContactField &field : r.fields.rows())
        out << field.name << field.value << field.asTitle;
    return edit;
}

bool AddressEditor::applyRecovered(const QByteArray &state)
{
    QDataStream in(state);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 version = 0;
    // Everything is read into this copy, and fill() runs only once the whole stream has proved
    // readable, so each return of false leaves the editor as it was. Starting from m_record also
    // supplies what the bytes do not carry, such as the id and the owner.
    ContactRecord r = m_record;
    bool descriptionEdited = false;
    in >> version;
    // An empty state, or one too short for the number, gives 0 here and is refused as well.
    if (version != RecoveryStateVersion)
        return false;
    in >> r.title >> descriptionEdited;
    if (descriptionEdited)
        in >> r.description;
    qint32 amount = 0;
    qint32 fieldCount = 0;
    in >> r.photo >> r.email >> r.internet >> r.birthdayTicked >> r.birthDate >> r.birthdayDamaged >> r.remindTicked
        >> amount >> r.weeks >> r.alarm.playSound >> r.alarm.soundFile >> r.alarm.alarmAction >> r.alarm.alarmTasks
        >> r.snoozed >> fieldCount;
    // The count comes from outside and drives the loop below, so it is checked first; a state
    // without a single row is refused too.
    if (in.status() != QDataStream::Ok || fieldCount < 1 || fieldCount > 100000)
        return false;
    QList<ContactField> rows;
    // The stream keeps its first error, so the loop stops soon after the data runs out. With a
    // count of 5 but bytes for three rows, the fourth read fails, its incomplete row is appended,
    // the loop ends, and the status check below refuses the whole state.
    for (qint32 i = 0; i < fieldCount && in.status() == QDataStream::Ok; ++i) {
        ContactField field;
        in >> field.name >> field.value >> field.asTitle;
        rows.append(field);
    }
    if (in.status() != QDataStream::Ok)
        return false;
    // Keeps the amount within the control's range: a recovered 150 becomes 100 and -3 becomes 0.
    r.amount = qBound(0, int(amount), 100);
    r.fields = FieldList(rows);
    // The record shown now keeps its ID, folder and stored description.
    const QByteArray storedDescription = m_record.description;
    // fill() replaces m_record with the recovered values and clears m_descriptionEdited, so both
    // lines after it are needed. They put the stored bytes back as the fallback and let
    // currentRecord() take an edited text from the rich text editor instead. markChanged() follows
    // once filling is over, since the editor now differs from the stored record.
    fill(r);
    m_record.description = storedDescription;
    m_descriptionEdited = descriptionEdited;
    updateReminderControls();
    markChanged();
    return true;
}

// --- Grid ------------------------------------------------------------------------------------

FieldList AddressEditor::fieldsShown() const
{
    return m_grid->fields();
}

// Add, remove and move follow one pattern: end the cell edit first so that the copy of the rows
// includes what was being typed, change the copy, then give it back to the grid with the row to
// make current.
void AddressEditor::addField()
{
    m_grid->endEditing();
    FieldList fields = fieldsShown();
    const int field = fields.append();
    m_grid->setFields(fields, field);
    m_grid->setFocus();
    markChanged();
}

void AddressEditor::removeField()
{
    m_grid->endEditing();
    FieldList fields = fieldsShown();
    const int field = fields.remove(m_grid->currentField());
    m_grid->setFields(fields, field);
    m_grid->setFocus();
    // The removed row may have been one of those that make up the title.
    rebuildTitle();
    markChanged();
}

void AddressEditor::moveField(int delta)
{
    m_grid->endEditing();
    FieldList fields = fieldsShown();
    const int field = m_grid->currentField();
    // At the end of the list the row cannot move, and nothing is marked as changed. Otherwise the
    // selection goes along with the row: row 2 moved with a delta of -1 becomes row 1. The title
    // is rebuilt afterwards because it depends on the order of the rows.
    if (delta < 0 ? fields.moveUp(field) : fields.moveDown(field)) {
        m_grid->setFields(fields, field + delta);
        m_grid->setFocus();
        markChanged();
    }
    rebuildTitle();
}

void AddressEditor::rebuildTitle()
{
    bool contributes = false;
    const QString title = fieldsShown().buildTitle(&contributes);
    // When no field contributes to the title, the present one stays, so a title typed by hand
    // survives edits in the grid. The comparison avoids a needless setText(), which clears the
    // undo history and moves the cursor even for the same text.
    if (contributes && m_title->text() != title)
        m_title->setText(title);
}

// Decides, once the user is done with the title, whether it still follows the fields. If the
// ticked fields build "Bakery North" and the user has typed "Bakery South", all ticks are removed,
// so that rebuildTitle() does not write over the typed text. Clearing m_titleEditing first makes a
// second call do nothing, which matters because both eventFilter() and storeRecord() call this.
void AddressEditor::titleLeft()
{
    if (!m_titleEditing)
        return;
    m_titleEditing = false;
    FieldList fields = fieldsShown();
    if (m_title->text() == fields.buildTitle())
        return;
    fields.untickAll();
    const int field = m_grid->currentField();
    m_grid->setFields(fields, field);
}

// --- Photo, birthday, reminder ---------------------------------------------------------------

void AddressEditor::browsePhoto()
{
    const QString filter = QStringLiteral(
        "All (*.png;*.gif;*.dib;*.rle;*.jpeg;*.jpe;*.jpg;*.jfif;*.emf;*.wmf;*.ico;*.bmp;*.jpg;*.jpeg;*.bmp;*.ico;"
        "*.emf;*.wmf) (*.bmp *.png *.gif *.dib *.jpeg *.jpg *.emf *.wmf);;"
        "Windows bitmaps (*.bmp) (*.bmp);;Portable network graphic images (*.png) (*.png);;"
        "CompuServe images (*.gif) (*.gif);;Device independant Windows bitmaps (*.dib) (*.dib);;"
        "JPEG images (*.jpeg) (*.jpeg);;JPG images (*.jpg) (*.jpg);;"
        "Windows enhanced meta files (*.emf) (*.emf);;Windows metafiles (*.wmf) (*.wmf)");
    // A chooser supplied with the services takes the place of the file dialog. An empty path,
    // which the dialog returns on cancel, leaves the photo as it is.
    const QString path = m_services.choosePicture ? m_services.choosePicture(this, filter)
                                                  : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    if (!path.isEmpty()) {
        // The photo is replaced only after a successful load; on failure the user is told the path
        // and the present photo stays.
        const ContactPhoto::Loaded loaded = ContactPhoto::load(path);
        if (loaded.ok())
            m_photo->setPhoto(loaded.photo);
        else
            warn(fillPlaceholders(uiText("Photo error message", "The picture <%f> could not be loaded."),
                                  {{QStringLiteral("<%f>"), path}}));
    }
    markChanged();
}

void AddressEditor::updateAddressCursors()
{
    // The hand only where a click opens something.
    m_emailButton->setCursor(m_email->toPlainText().trimmed().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    m_webButton->setCursor(m_web->toPlainText().trimmed().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void AddressEditor::showAddressMenu(bool mail)
{
    if (!services().context)
        return;
    const QStringList lines = FieldList::lines((mail ? m_email : m_web)->toPlainText());
    // Nothing is opened when the menu could not be filled from the lines in the box.
    if (!AddressLinesMenu::fill(m_addressMenu, this, lines,
                                mail ? AddressLinesMenu::Kind::Mail : AddressLinesMenu::Kind::Web,
                                services().context->shell()))
        return;
    QToolButton *button = mail ? m_emailButton : m_webButton;
    // popup() returns at once, so the menu has to outlive this call and is held in m_addressMenu.
    // The point (0, height) places it at the button's lower left corner.
    m_addressMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Enables the controls in two steps: the birthday box governs the date and the reminder box, and
// the reminder box governs amount, unit and alarm button. m_remind must be enabled or disabled
// before isEnabled() is read. With the birthday unticked and the reminder still ticked, all of
// them are off, yet the reminder keeps its tick for later.
void AddressEditor::updateReminderControls()
{
    const bool birthday = m_birthday->isChecked();
    m_birthDate->setEnabled(birthday);
    m_remind->setEnabled(birthday);
    const bool remind = m_remind->isChecked() && m_remind->isEnabled();
    for (QWidget *w : {static_cast<QWidget *>(m_amount), static_cast<QWidget *>(m_unit),
                       static_cast<QWidget *>(m_alarmButton)})
        w->setEnabled(remind);
}

void AddressEditor::birthdayClicked()
{
    // Ticking the birthday switches its reminder on too; unticking leaves the reminder's own tick
    // alone and only disables it.
    if (m_birthday->isChecked())
        m_remind->setChecked(true);
    updateReminderControls();
    markChanged();
}

void AddressEditor::remindClicked()
{
    updateReminderControls();
    markChanged();
}

// Runs at each keystroke. Text that is not a number, an emptied field included, brings a warning
// and the last good number back. A number is taken over, and the text is rewritten only if it
// differs from the plain form: "007" gives 7 and becomes "7". The blockers keep writePosition()
// from sending textChanged and calling this method again.
void AddressEditor::amountEdited(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        warn(numberRangeMessage(m_amount->minimum(), m_amount->maximum()));
        const QSignalBlocker block(m_amount->edit());
        m_amount->writePosition();
    } else {
        m_amount->setPosition(value);
        if (text != QString::number(m_amount->position())) {
            const QSignalBlocker block(m_amount->edit());
            m_amount->writePosition();
        }
    }
    markChanged();
}

void AddressEditor::alarmOptions()
{
    // The alarm settings have no control on the page, so they go straight into m_record, from
    // which currentRecord() carries them to the save. An empty result keeps the former settings.
    if (m_services.alarmDialogs)
        if (const std::optional<AlarmState> alarm = m_services.alarmDialogs->editAlarm(this, m_record.alarm))
            m_record.alarm = *alarm;
    markChanged();
}

void AddressEditor::reminderSnoozed()
{
    // setChecked() sends no clicked(), so the handlers are called directly to enable the controls
    // and mark the change. The snoozed flag goes into m_record, since no control shows it.
    m_remind->setChecked(true);
    remindClicked();
    m_birthday->setChecked(true);
    birthdayClicked();
    m_record.snoozed = true;
}

// --- Pages and keys --------------------------------------------------------------------------

void AddressEditor::showPage(RichTextEditor::Page page)
{
    const bool general = page == RichTextEditor::Page::General;
    m_pages->setCurrentIndex(general ? 0 : 1);
    // currentChanged is sent only when the index really changes. On opening, the General page is
    // already current, so without this call the tabs would not be marked.
    markPage(page);
    if (general)
        m_title->setFocus();
    else
        m_richText->view(page)->setFocus();
}

// Brings the tabs and the rich text editor in line with the page, without touching the stack or
// the focus. That makes it fit to be called from currentChanged, and a page switch through
// showPage() can run it twice without harm.
void AddressEditor::markPage(RichTextEditor::Page page)
{
    const bool general = page == RichTextEditor::Page::General;
    m_generalTab->setMode(general);
    m_descriptionTab->setMode(!general);
    (general ? m_generalTab : m_descriptionTab)->raise();
    m_richText->setPage(page);
}

QWidget *AddressEditor::controlBeforeEditor() const { return m_descriptionTab; }

QWidget *AddressEditor::okButton() const { return ok(); }

// The result tells the caller whether a cell was open in the grid and has now been closed, or
// whether there was nothing to end.
bool AddressEditor::commitPendingInput()
{
    if (!m_grid->cellEditor())
        return false;
    m_grid->endEditing();
    return true;
}

// True where Enter is input for the focused control itself: the rich text, the field grid and the
// two address boxes. The ancestor test is needed because the focus may sit in a child, such as the
// grid's cell editor.
bool AddressEditor::ownsEnter(const QWidget *focus) const
{
    if (!focus)
        return false;
    if (m_richText->ownsEnter(focus) || m_richText->richTextFocused())
        return true;
    for (const QWidget *w : {static_cast<const QWidget *>(m_grid), static_cast<const QWidget *>(m_email),
                             static_cast<const QWidget *>(m_web)})
        if (focus == w || w->isAncestorOf(focus))
            return true;
    return false;
}

bool AddressEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Only notes the focus change; the event still goes on to the base class below, so the title
    // reacts to it as usual.
    if (watched == m_title) {
        if (event->type() == QEvent::FocusIn)
            m_titleEditing = true;
        else if (event->type() == QEvent::FocusOut)
            titleLeft();
    }
    // isWidgetType() has to come before the cast, as a filter may watch objects that are not
    // widgets. The window test leaves keys pressed in other windows alone, and F3 opens the search
    // only while the description is the page shown.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F3 && m_pages->currentIndex() == 1) {
            m_richText->commands()->run(EditorCommand::Find);
            return true;
        }
    }
    return RecordEditorWindow::eventFilter(watched, event);
}

// --- Texts -----------------------------------------------------------------------------------

void AddressEditor::translateTexts()
{
    // Without a language the controls keep the English texts they were built with, and only the
    // window title has to be set.
    if (!languageLoaded()) {
        setWindowTitle(modeText());
        return;
    }
    setWindowTitle(isEditMode() ? uiText("ADDRESS BOOK - edit record", "Address Book - edit record")
                                : uiText("ADDRESS BOOK - add new record", "Address Book - add new record"));
    m_generalTab->setCaption(uiText("General options", "General"));
    m_descriptionTab->setCaption(uiText("Description 2", "Description"));
    m_titleLabel->setText(uiText("Record Title", "Title:"));
    m_emailLabel->setText(uiText("Email", "Email:"));
    m_webLabel->setText(uiText("Internet", "Internet:"));
    m_loadPhotoLabel->setText(uiText("Load photo", "Load photo:"));
    m_birthday->setText(uiText("Birthday", "Date of Birth:"));
    m_remind->setText(uiText("Remind before", "Remind before:"));
    refillChoices(m_unit, {uiText("Days", "Days"), uiText("Weeks", "Weeks")});
    m_alarmButton->setToolTip(plainToolTip(uiText("Advanced options", "Advanced options")));
    m_alarmButton->setAccessibleName(m_alarmButton->toolTip());
    m_deleteEmpty->setText(uiText("Delete empty fields", "Delete empty fields"));
    m_addField->setText(uiText("Add new row", "Add new field"));
    m_removeField->setText(uiText("Remove row", "Remove field"));
    m_moveUp->setText(uiText("Move up", "Move up"));
    m_moveDown->setText(uiText("Move down", "Move down"));
    m_grid->setHeaderTexts(uiText("Field name table text", "Field name"), uiText("Value table text", "Value"));
    m_photo->setPlaceholder(QLatin1Char('[') + uiText("Photo", "Photo") + QLatin1Char(']'));
    m_photo->setDeleteHint(uiText("Delete", "Delete"));
    m_browse->setToolTip(plainToolTip(uiText("Button Browse", "Browse")));
    m_browse->setAccessibleName(m_browse->toolTip());
    m_richText->translateTexts();
    translateButtons();
}

void AddressEditor::warn(const QString &text)
{
    showMessage(this, MessageKind::Warning, text);
}

// --- Save ------------------------------------------------------------------------------------

bool AddressEditor::storeRecord()
{
    AppContext *context = services().context;
    // Must come before currentRecord(), so that a value still being typed in a cell is part of
    // what gets saved.
    m_grid->endEditing();
    // Only an edited description is checked; an untouched one is passed on as its stored bytes. A
    // refusal ends the save with the editor unchanged.
    if (m_descriptionEdited && !m_richText->storeChecked())
        return false;
    ContactRecord record = currentRecord();
    // Row 0 is a valid answer, hence the test against zero and not for truth. The grid is then set
    // to the row at fault so the user can name it.
    if (const int unnamed = record.fields.firstUnnamedValue(); unnamed >= 0) {
        warn(uiText("Error message Address Book", "Please fill in Field name."));
        m_grid->setFocus();
        m_grid->setCurrentField(unnamed);
        return false;
    }
    // The save can start while the focus is still in the title, before any FocusOut has come.
    // titleLeft() is therefore run here, and since it changes only the ticks, the fields alone are
    // read again.
    if (m_titleEditing) {
        titleLeft();
        record.fields = fieldsShown();
    }
    Database *db = context ? context->database() : nullptr;
    if (!db) {
        showMessage(this, MessageKind::Error,
                    uiText("Database write error message", "The change could not be saved to the database."));
        return false;
    }
    ContactStore::SaveOptions options;
    options.now = context->clock().now();
    options.deleteEmptyFields = m_deleteEmpty->isChecked();
    // An unset callback counts as the address page not being shown.
    options.openAncestors = m_services.addressPageShown && m_services.addressPageShown();
    ContactSaveResult result = ContactStore::save(*db, record, options);
    // The row may have been deleted while the editor was open. Nothing is written again without
    // the user's consent, and the second save reuses the same record and options with asNew set.
    // Its result replaces the first, so the failure check below covers both attempts.
    if (result.outcome == ContactSaveResult::RowGone) {
        const QMessageBox::StandardButton answer = askQuestion(
            this, uiText("Address Book record deleted message", "This record was deleted. Save it as a new record?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return false;
        options.asNew = true;
        result = ContactStore::save(*db, record, options);
    }
    if (result.outcome != ContactSaveResult::Saved) {
        const QString text = databaseWriteFailedMessage(result.error, changesKeptInEditorText());
        showMessage(this, MessageKind::Error, text);
        return false;
    }

    // Told only after a successful save, because that is when the shortened value replaces the
    // longer stored one. Clearing the flag keeps later saves from repeating the message.
    if (m_valueCut) {
        m_valueCut = false;
        showMessage(this, MessageKind::Information, storedValueCutMessage());
    }

    // The editor now shows the stored record.
    record.id = result.id;
    // From here on the saved record is the base for the next edit. With the flag cleared, its
    // description is again the one that currentRecord() passes on, and for a new record the id
    // replaces 0, so the next save is not taken for another new one.
    m_record = record;
    m_descriptionEdited = false;
    setRecordId(result.id);
    // The context cannot be null here, since the database came from it. The setting is written
    // only when it differs, and the startup values are copied whole so that the others in them
    // stay as they are.
    if (context->startupValues().deleteEmptyFields != options.deleteEmptyFields) {
        StartupValues values = context->startupValues();
        values.deleteEmptyFields = options.deleteEmptyFields;
        context->setStartupValues(values);
        context->settings().saveDeleteEmptyFields(options.deleteEmptyFields);
    }
    // Sent last, when m_record and the id already match the database, because slots connected
    // directly run inside the emit.
    DataEvents &events = context->events();
    emit events.remindersChanged(RecordKind::Address);
    emit events.recordChanged(RecordKind::Address, result.id);
    return true;
}
