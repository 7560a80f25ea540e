/*
 * Builds the dialer window and turns its clicks and edits into calls on one DialerState, which
 * works the line and holds the mode, the status text and the settings. The state answers through
 * modeChanged and statusChanged, and those signals set the buttons and the status line. The
 * constructor loads the settings and setContacts fills the contact box; the first show then queues
 * start, which lists the devices and opens the line. Keypad, number list and history all write to
 * the number box, and dialNumber reads nothing else. done saves the settings and phone fields once
 * and closes the line.
 */
#include "addressbook/ui/phonedialer.h"

#include "addressbook/ui/dialerglyphs.h"
#include "addressbook/ui/dialerkeys.h"
#include "addressbook/ui/modemsettingsdialog.h"
#include "addressbook/ui/phonefieldsdialog.h"
#include "controls/blueframe.h"
#include "controls/core/plaintooltip.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/leaveontab.h"
#include "controls/numericedit.h"
#include "controls/plainlabel.h"
#include "controls/sectionbutton.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/numbercheck.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int DialerHelpContext = 51;
constexpr int KindRole = Qt::UserRole;
// The same role value as KindRole without a clash: KindRole is set on items of the number list,
// IdRole is read from items of the contact box, where addItem stores its user data under
// Qt::UserRole.
constexpr int IdRole = Qt::UserRole;

const QColor FieldNameColor(255, 255, 225);
const QColor NumberSelectionColor(182, 206, 251);

// Field-name rows on the pale yellow of the list's fixed rows (selected too); a selected number
// row in blue; a grey line under every row.
class NumbersDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws the whole cell itself and never calls the base class, so the style adds no selection
    // colour or focus frame of its own.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int kind = index.data(KindRole).toInt();
        QColor background = Qt::white;
        // The kind is tested before the selection, which is why a selected field-name row keeps
        // its yellow.
        if (kind == NumberRow::FieldName)
            background = FieldNameColor;
        else if (option.state & QStyle::State_Selected)
            background = NumberSelectionColor;
        painter->save();
        painter->fillRect(option.rect, background);
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->setPen(Qt::black);
        // Four pixels are left free on the left and two on the right, so a cell 200 wide has 194
        // for its text. The same width goes to elidedText, so a long number ends in dots instead
        // of being cut off.
        const QRect text = option.rect.adjusted(4, 0, -2, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

SectionButton *commandButton(const QString &caption)
{
    auto *button = new SectionButton(caption);
    button->setColor(QColor(244, 244, 244));
    return button;
}

} // namespace

// The state is a child of the dialog and is deleted with it. The signals are connected before the
// stored values are loaded, so loading has to block or tolerate the handlers. No device is touched
// here; that waits for start.
PhoneDialer::PhoneDialer(AppContext &context, TelephonyLine &line, const HelpService *help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_context(context)
    , m_help(help)
    , m_state(new DialerState(line, context.session().dialHistory, this))
{
    setWindowTitle(QStringLiteral("Phone Dialer"));
    setWindowBackground(this);
    auto *layout = new DesignLayout(QSize(424, 326), this);
    // The window takes the size the layout asks for and can't be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The number, the keypad and the two call commands at the left.
    m_numberLabel = plainLabel(new QLabel(QStringLiteral("Number:")));
    layout->addWidget(m_numberLabel, QRect(10, 8, 150, 15));
    m_number = new QComboBox;
    m_number->setEditable(true);
    // Pressing Enter in the box adds no item; the list is filled from the session's dial history
    // alone.
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setFrame(false);
    m_number->setAccessibleName(QStringLiteral("Number"));
    layout->addWidget(framedField(m_number), QRect(10, 24, 150, 21), Qt::Vertical);
    m_dial = commandButton(QStringLiteral("Dial Number"));
    layout->addWidget(m_dial, QRect(10, 50, 150, 24), Qt::Vertical);

    const QStringList keys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                              QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"),
                              QStringLiteral("9"), QStringLiteral("*"), QStringLiteral("0"), QStringLiteral("#")};
    QFont keyFont = font();
    keyFont.setPointSizeF(keyFont.pointSizeF() * 1.3);
    for (int i = 0; i < keys.size(); ++i) {
        auto *key = new QToolButton;
        key->setText(keys.at(i));
        key->setFont(keyFont);
        key->setAccessibleName(keys.at(i));
        // The lambda keeps its own copy of the key's text, because `keys` is gone once the
        // constructor returns.
        connect(key, &QToolButton::clicked, this, [this, text = keys.at(i)] { appendToNumber(text); });
        m_keys.append(key);
        // Three keys to a row, 38 apart: "6" has i = 5, so column 2 and row 1, which puts it at x
        // = 10 + 76 = 86 and y = 80 + 38 = 118.
        layout->addWidget(framedKey(key), QRect(10 + (i % 3) * 38, 80 + (i / 3) * 38, 32, 32), {});
    }
    auto *wait = dialerLetterKey(QStringLiteral("W"), QStringLiteral("Wait for the long tone"));
    auto *pause = dialerLetterKey(QStringLiteral("P"), QStringLiteral("Pause"));
    auto *clear = new QToolButton;
    clear->setIcon(QIcon(QPixmap::fromImage(DialerGlyphs::clearKey())));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAccessibleName(QStringLiteral("Clear"));
    connect(wait, &QToolButton::clicked, this, [this] { appendToNumber(QStringLiteral("W")); });
    // The key shows P but adds a comma, the pause character of modem dial strings.
    connect(pause, &QToolButton::clicked, this, [this] { appendToNumber(QStringLiteral(",")); });
    connect(clear, &QToolButton::clicked, this, [this] {
        if (m_number->isEnabled())
            m_number->setEditText(QString());
    });
    for (QToolButton *key : {wait, pause, clear}) {
        // m_keys holds the 12 digit keys at this point and grows after each placing, so the rows
        // are 0, 1 and 2 and y is 80, 118 and 156. W, P and Clear thereby get the indexes 12, 13
        // and 14 that translateTexts relies on.
        layout->addWidget(framedKey(key), QRect(128, 80 + int(m_keys.size() - 12) * 38, 32, 32), {});
        m_keys.append(key);
    }
    m_hangUp = commandButton(QStringLiteral("Hang Up"));
    layout->addWidget(m_hangUp, QRect(10, 236, 150, 24), Qt::Vertical);

    // The contact, its numbers, the two dialogs and the redial controls at the right.
    m_contactLabel = plainLabel(new QLabel(QStringLiteral("Contact:")));
    layout->addWidget(m_contactLabel, QRect(174, 8, 240, 15));
    m_contact = new QComboBox;
    m_contact->setEditable(true);
    m_contact->setInsertPolicy(QComboBox::NoInsert);
    m_contact->setFrame(false);
    m_contact->setAccessibleName(QStringLiteral("Contact"));
    layout->addWidget(framedField(m_contact), QRect(174, 24, 240, 21), Qt::Vertical);
    m_grid = new QTableWidget(0, 1);
    leaveOnTab(m_grid);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->horizontalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    // 18 pixels at 96 dpi, scaled in whole numbers: at 120 dpi 18 * 120 / 96 gives 22. The minimum
    // section size is lowered before the default is set, since a style's own minimum may be taller
    // than that.
    const int rowHeight = 18 * logicalDpiY() / 96;
    m_grid->verticalHeader()->setMinimumSectionSize(1);
    m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_grid->setShowGrid(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setItemDelegate(new NumbersDelegate(m_grid));
    m_grid->setAccessibleName(QStringLiteral("Numbers"));
    // Its own size: a table asks for far more room than the window gives it.
    layout->addWidget(new BlueFrame(m_grid), QRect(174, 52, 240, MinNumberRows * rowHeight + 2), {});
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { numberRowChosen(row, false); });
    // Clicking the row that is already current sends no currentCellChanged. This connection puts
    // its number back in the box after the user has typed over it; on a new row both signals run
    // and set the same text.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row) { numberRowChosen(row, false); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row) { numberRowChosen(row, true); });

    m_selectFields = commandButton(QStringLiteral("Select fields..."));
    m_selectFields->setGlyph(DialerGlyphs::glyph(DialerGlyphs::Glyph::SelectFields));
    m_modemSettings = commandButton(QStringLiteral("Modem Settings..."));
    layout->addWidget(m_selectFields, QRect(174, 152, 240, 24), Qt::Vertical);
    layout->addWidget(m_modemSettings, QRect(174, 178, 240, 24), Qt::Vertical);

    m_redial = new QCheckBox(QStringLiteral("Redial if busy"));
    layout->addWidget(m_redial, QRect(174, 210, 240, 17));
    m_intervalLabel = plainLabel(new QLabel(QStringLiteral("Interval:")));
    layout->addWidget(m_intervalLabel, QRect(192, 236, 56, 15));
    m_interval = new NumericEdit;
    m_interval->setRange(DialerSettings::MinInterval, DialerSettings::MaxInterval);
    m_interval->setAccessibleName(QStringLiteral("Interval"));
    layout->addWidget(framedField(m_interval), QRect(250, 233, 44, 20), {});
    m_secondsLabel = plainLabel(new QLabel(QStringLiteral("seconds")));
    layout->addWidget(m_secondsLabel, QRect(300, 236, 114, 15));

    auto *rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule, QRect(10, 276, 404, 2), {}, DesignLayout::Across::Stretch);
    m_status = plainLabel(new QLabel);
    layout->addWidget(m_status, QRect(10, 296, 316, 17), Qt::Vertical);
    m_close = new DialogButton(QStringLiteral("Close"));
    m_close->setCancel(true);
    layout->addWidget(m_close, QRect(334, 292, 80, 25), Qt::Horizontal, DesignLayout::Across::KeepRight);

    connect(m_dial, &SectionButton::clicked, this, &PhoneDialer::dialNumber);
    connect(m_hangUp, &SectionButton::clicked, this, &PhoneDialer::hangUp);
    connect(m_selectFields, &SectionButton::clicked, this, &PhoneDialer::openSelectFields);
    connect(m_modemSettings, &SectionButton::clicked, this, &PhoneDialer::openModemSettings);
    connect(m_close, &DialogButton::clicked, this, &QDialog::reject);
    // setChecked doesn't send clicked, so loading the stored value below doesn't run
    // redialClicked. start sets the enabled state of the interval controls for that reason.
    connect(m_redial, &QCheckBox::clicked, this, &PhoneDialer::redialClicked);
    connect(m_interval->edit(), &QLineEdit::textChanged, this, &PhoneDialer::intervalEdited);
    // A typed interval takes two steps: intervalEdited moves the control's position, and this
    // signal carries the new position into the settings.
    connect(m_interval, &NumericEdit::positionChanged, this,
            [this](int position) { m_state->settings().redialInterval = position; });
    connect(m_contact, &QComboBox::currentIndexChanged, this, &PhoneDialer::fillNumbers);
    // Typing changes the text but not the index, so both signals are needed. Picking an item can
    // run fillNumbers twice, which does no harm because it rebuilds the list from nothing.
    connect(m_contact, &QComboBox::editTextChanged, this, &PhoneDialer::fillNumbers);
    connect(m_state, &DialerState::modeChanged, this, &PhoneDialer::modeChanged);
    connect(m_state, &DialerState::statusChanged, m_status, &QLabel::setText);

    // The stored settings, the phone fields and the numbers dialled so far.
    m_state->settings() = DialerSettings::load(context.settings());
    m_fields = PhoneFieldList::load(context.settings());
    m_redial->setChecked(m_state->settings().redial);
    m_interval->setPosition(m_state->settings().redialInterval);
    {
        // Without the block, writing the loaded number into the edit would reach intervalEdited as
        // if the user had typed it.
        const QSignalBlocker block(m_interval->edit());
        m_interval->writePosition();
    }
    m_number->addItems(context.session().dialHistory.items());
    // Adding items to an empty combo box selects the first one. Clearing the index and the text
    // makes the dialer open with no number instead of one from the history.
    m_number->setCurrentIndex(-1);
    m_number->setEditText(QString());

    if (help)
        installHelpKey(this, *help, DialerHelpContext);
    // The state has sent no signal to this window yet, so the buttons and the status line are set
    // by hand.
    modeChanged();
    m_status->setText(m_state->statusText());
}

PhoneDialer::~PhoneDialer() = default;

void PhoneDialer::setDialogRunners(ModemSettingsRunner modem, FieldsRunner fields)
{
    m_modemRunner = std::move(modem);
    m_fieldsRunner = std::move(fields);
}

// May be called before or after the window shows. Before start it only fills the box, and start
// reads the numbers later; afterwards it refreshes them at once.
void PhoneDialer::setContacts(const DialerContacts &contacts, int current)
{
    {
        // Otherwise clearing and refilling the box could run fillNumbers, and its database read,
        // for intermediate states.
        const QSignalBlocker block(m_contact);
        m_contact->clear();
        for (const auto &[title, id] : contacts)
            m_contact->addItem(title, id);
        // An index outside the list counts as no choice: with three contacts, 3 selects nothing,
        // just like -1.
        m_contact->setCurrentIndex(current >= 0 && current < contacts.size() ? current : -1);
        if (m_contact->currentIndex() < 0)
            m_contact->setEditText(QString());
    }
    if (m_started)
        fillNumbers();
}

// With "Ann Lee" chosen and the text then edited to "Ann L", the index still points to the chosen
// item. Only the comparison of the texts makes the result empty, and fillNumbers then shows no
// numbers.
std::optional<qint64> PhoneDialer::selectedContactId() const
{
    const int index = m_contact->currentIndex();
    // A typed name is no contact, even one that matches another item's title.
    if (index < 0 || m_contact->itemText(index) != m_contact->currentText())
        return std::nullopt;
    return m_contact->itemData(index, IdRole).toLongLong();
}

// Every show translates the texts again, but the message box guard is taken once and held until
// done. The zero timer lets the show event finish before start does its slower work with the
// devices.
void PhoneDialer::showEvent(QShowEvent *event)
{
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    QDialog::showEvent(event);
    if (!m_started)
        QTimer::singleShot(0, this, &PhoneDialer::start);
}

void PhoneDialer::start()
{
    if (m_started)
        return;
    // Set before the other steps, so that a second queued start returns above, and so that
    // setContacts fills the list itself from now on.
    m_started = true;
    // No device is written to at the start: the lines there are, and only the chosen one opens.
    m_state->enumerateDevices(false);
    if (m_state->devices().isEmpty())
        noDevicesMessage();
    modeChanged();
    m_intervalLabel->setEnabled(m_redial->isChecked());
    m_interval->setEnabled(m_redial->isChecked());
    m_secondsLabel->setEnabled(m_redial->isChecked());
    m_state->setStatus(DialerState::Status::Ready);
    fillNumbers();
    // Override cursors are stacked in Qt, so each one set here needs its own restore.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state->openLine(false);
    QApplication::restoreOverrideCursor();
}

// The Close button, Escape and the window's close box all end here. m_closed keeps a second call
// from saving and closing the line again. The countdown is stopped first, so it isn't running
// while the settings are saved or a warning is shown.
void PhoneDialer::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        m_state->stopCountdown();
        DialerSettings &settings = m_state->settings();
        // The controls have the last word: what they show is copied into the settings just before
        // saving.
        settings.redial = m_redial->isChecked();
        settings.redialInterval = m_interval->position();
        SettingsStore &store = m_context.settings();
        settings.save(store);
        PhoneFieldList::save(store, m_fields);
        // A failed save is reported but doesn't keep the dialer open; the line is still closed.
        if (!store.commit())
            showMessage(this, MessageKind::Warning, store.errorText());
        m_state->closeLine();
        m_messageBoxUp.reset();
    }
    QDialog::done(result);
}

// Rebuilds the list for the contact now named. With no contact, no chosen fields, no open database
// or a failed read, the rows stay empty and no message appears.
void PhoneDialer::fillNumbers()
{
    QList<NumberRow> rows;
    const std::optional<qint64> id = selectedContactId();
    Database *db = m_context.database();
    if (id && !m_fields.isEmpty() && db && db->isOpen()) {
        ReadResult<QList<NumberRow>> read = readContactNumbers(*db, *id, m_fields);
        if (!read.failed())
            rows = std::move(read).value();
    }
    // Filling up to MinNumberRows keeps the list's height covered and gives rows.first() below a
    // row to look at.
    while (rows.size() < MinNumberRows)
        rows.append(NumberRow{});
    {
        // Signals are off while the old rows go away; otherwise the changing current cell would
        // reach numberRowChosen and could empty the number box.
        const QSignalBlocker block(m_grid);
        m_grid->clearContents();
        m_grid->setRowCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            auto *item = new QTableWidgetItem(rows.at(i).text);
            item->setData(KindRole, int(rows.at(i).kind));
            m_grid->setItem(i, 0, item);
        }
        // With no current cell left, choosing row 1 below counts as a change even if row 1 was
        // current before.
        m_grid->setCurrentCell(-1, -1);
        m_grid->clearSelection();
    }
    // Row 0 is then a field name and row 1 is taken as its number. Setting the cell outside the
    // block sends currentCellChanged, so numberRowChosen copies that number into the box. Without
    // a leading field name the box keeps its text.
    if (rows.first().kind == NumberRow::FieldName)
        m_grid->setCurrentCell(1, 0);
}

// Does nothing while the number box is locked, or for row -1, which means no current cell. A row
// that holds no number empties the box and returns before the dial step, so a double click on a
// field name never dials.
void PhoneDialer::numberRowChosen(int row, bool dial)
{
    if (row < 0 || !m_number->isEnabled())
        return;
    const QTableWidgetItem *item = m_grid->item(row, 0);
    if (!item || item->data(KindRole).toInt() != NumberRow::Number) {
        m_number->setEditText(QString());
        return;
    }
    m_number->setEditText(item->text());
    // The cursor goes to the end with nothing selected, so further typing extends the number
    // instead of replacing it.
    m_number->lineEdit()->end(false);
    if (dial)
        dialNumber();
}

// Adds at the end wherever the cursor stands: "12" and the # key give "12#". While the box is
// locked the keypad is ignored.
void PhoneDialer::appendToNumber(const QString &text)
{
    if (!m_number->isEnabled())
        return;
    m_number->setEditText(m_number->currentText() + text);
    m_number->lineEdit()->end(false);
}

void PhoneDialer::dialNumber()
{
    // A copy is needed, because clearing the box below also clears its text.
    const QString number = m_number->currentText();
    switch (m_state->dial(number)) {
    case DialerState::DialOutcome::NoDevices:
        noDevicesMessage();
        return;
    case DialerState::DialOutcome::NotDiallable:
        showMessage(this, MessageKind::Warning,
                    uiText("Number not diallable error", "The number contains characters that cannot be dialled."));
        return;
    // Nothing to dial is passed over without a message, and the box stays as it is.
    case DialerState::DialOutcome::NoNumber:
        return;
    case DialerState::DialOutcome::Dialling:
    // A failed call goes on to the refresh below just as a started one does.
    case DialerState::DialOutcome::Failed:
        break;
    }
    // The box offers the history as it is now; its text stays the number.
    m_number->clear();
    m_number->addItems(m_context.session().dialHistory.items());
    m_number->setCurrentIndex(-1);
    m_number->setEditText(number);
}

// Changes no control itself; the buttons follow when the state signals a new mode.
void PhoneDialer::hangUp() { m_state->hangUp(); }

// Brings the controls into line with the state's mode. Dial and Modem Settings are off only during
// a call, while the number box needs Ready. In a mode that is neither, Dial works but the number
// can't be changed. Each glyph is drawn to match its button's enabled state.
void PhoneDialer::modeChanged()
{
    const DialerState::Mode mode = m_state->mode();
    const bool calling = mode == DialerState::Mode::Calling;
    m_dial->setEnabled(!calling);
    m_hangUp->setEnabled(calling);
    m_modemSettings->setEnabled(!calling);
    m_dial->setGlyph(DialerGlyphs::glyph(DialerGlyphs::Glyph::Dial, !calling));
    m_hangUp->setGlyph(DialerGlyphs::glyph(DialerGlyphs::Glyph::HangUp, calling));
    m_modemSettings->setGlyph(DialerGlyphs::glyph(DialerGlyphs::Glyph::ModemSettings, !calling));
    m_number->setEnabled(mode == DialerState::Mode::Ready);
}

void PhoneDialer::redialClicked(bool on)
{
    m_state->setRedial(on);
    m_intervalLabel->setEnabled(on);
    m_interval->setEnabled(on);
    m_secondsLabel->setEnabled(on);
}

// Runs on each change of the text. Text that is no whole number, such as "" or "12a", brings the
// range message, and the last position is written back.
void PhoneDialer::intervalEdited(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (ok)
        m_interval->setPosition(value);
    if (!ok)
        showMessage(this, MessageKind::Warning,
                    numberRangeMessage(m_interval->minimum(), m_interval->maximum()));
    // Also rewrites a number whose text differs from the position held: if 30 is within the range,
    // "030" becomes "30". The block stops this write from calling the method again.
    if (!ok || text != QString::number(m_interval->position())) {
        const QSignalBlocker block(m_interval->edit());
        m_interval->writePosition();
    }
}

void PhoneDialer::noDevicesMessage()
{
    showMessage(this, MessageKind::Warning,
                uiText("There are no compatible devices", "There are no compatible devices."));
}

// The state is interrupted before the devices are asked. Cancelling leaves the settings unchanged
// and skips openLine below.
void PhoneDialer::openModemSettings()
{
    m_state->interrupt();
    // The user asks for the list: now each device is asked whether it answers.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state->enumerateDevices();
    QApplication::restoreOverrideCursor();
    QStringList names;
    for (const TelephonyLine::Device &device : m_state->devices())
        names.append(device.name);
    const std::optional<DialerSettings> chosen = m_modemRunner ? m_modemRunner(names, m_state->settings())
                                                               : runModemSettings(names, m_state->settings());
    if (!chosen)
        return;
    // Four values are copied, not the whole struct, because the redial choice and interval belong
    // to this window's own controls. This window saves them to the store in done.
    DialerSettings &settings = m_state->settings();
    settings.activeDevName = chosen->activeDevName;
    settings.pulse = chosen->pulse;
    settings.dialPrefix = chosen->dialPrefix;
    settings.prefix = chosen->prefix;
    if (names.isEmpty())
        noDevicesMessage();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state->openLine();
    QApplication::restoreOverrideCursor();
}

// The new fields take effect at once for a chosen contact and are saved in done. Cancelling keeps
// the old list.
void PhoneDialer::openSelectFields()
{
    m_state->interrupt();
    const std::optional<QStringList> chosen = m_fieldsRunner ? m_fieldsRunner(m_fields) : runSelectFields(m_fields);
    if (!chosen)
        return;
    m_fields = *chosen;
    if (m_contact->currentIndex() >= 0)
        fillNumbers();
}

std::optional<DialerSettings> PhoneDialer::runModemSettings(const QStringList &names, const DialerSettings &settings)
{
    ModemSettingsDialog dialog(names, settings, m_help, this);
    // The size has to be settled first, since centring depends on it.
    dialog.adjustSize();
    centreWindow(&dialog, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.settings();
}

std::optional<QStringList> PhoneDialer::runSelectFields(const QStringList &fields)
{
    PhoneFieldsDialog dialog(m_context.database(), fields, m_help, this);
    dialog.adjustSize();
    centreWindow(&dialog, this);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosen();
}

// Without a text source the English texts from the constructor stay.
void PhoneDialer::translateTexts()
{
    if (!activeTextSource())
        return;
    setWindowTitle(uiText("Phone Dialer", "Phone Dialer"));
    m_numberLabel->setText(uiText("Phone Number", "Number:"));
    m_contactLabel->setText(uiText("Contact", "Contact:"));
    m_dial->setCaption(uiText("Dial Number button", "Dial Number"));
    m_hangUp->setCaption(uiText("Hang Up button", "Hang Up"));
    // The indexes follow the order in which the constructor appended the keys: 12 is W, 13 is P
    // and 14 is Clear. A key added before them would shift these tooltips.
    m_keys.at(12)->setToolTip(plainToolTip(uiText("Wait for the long tone", "Wait for the long tone")));
    m_keys.at(13)->setToolTip(plainToolTip(uiText("Pause", "Pause")));
    m_keys.at(14)->setToolTip(plainToolTip(uiText("Clear Button", "Clear")));
    m_selectFields->setCaption(uiText("Select fields button", "Select fields..."));
    // The English text passed here has no dots, unlike the one for Select fields, so they are
    // added.
    m_modemSettings->setCaption(uiText("Modem Settings button", "Modem Settings") + QStringLiteral("..."));
    m_redial->setText(uiText("Redial if busy option", "Redial if busy"));
    m_intervalLabel->setText(uiText("Interval option", "Interval:"));
    m_secondsLabel->setText(uiText("seconds", "seconds"));
    m_close->setCaption(uiText("Close Button", "Close"));
    m_status->setText(m_state->statusText());
}
