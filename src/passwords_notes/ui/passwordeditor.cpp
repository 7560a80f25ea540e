/*
 * Builds the password form on the General page and moves a record between its fields and the
 * store. A new or loaded record goes through fill, then showing applies the user's hide setting,
 * and storeRecord gathers the fields again for the save. m_keepStoredPassword runs through all of
 * it: while it is set, the password field does not hold the stored password, so neither a save nor
 * the recovery data may take the field's text for it. Filling happens inside a FillScope, which
 * keeps the program's own changes apart from the user's.
 */
#include "passwords_notes/ui/passwordeditor.h"

#include "controls/linefield.h"
#include "shell/ui/clipboardtext.h"

#include "controls/blueframe.h"
#include "controls/flatbuttonfocus.h"
#include "controls/picturebutton.h"
#include "controls/plainlabel.h"
#include "data/passwordvault.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "richtext/ui/editorpictures.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/clipboardtext.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/desktopopen.h"
#include "shell/ui/passwordkeycommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int PasswordHelpContext = 24;

RecordEditorSetup passwordSetup()
{
    return {RecordKind::Password,
            QStringLiteral("Passwords"),
            PasswordHelpContext,
            QSize(426, 337),
            QString::fromLatin1(PasswordEditor::AddModeText),
            QString::fromLatin1(PasswordEditor::EditModeText)};
}

// The fixed vertical policy keeps a framed field at its own height, so spare height in the page
// goes to the description pane.
QWidget *framed(QWidget *inner)
{
    auto *frame = new BlueFrame(inner);
    frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return frame;
}

QLineEdit *lineEdit()
{
    auto *edit = new QLineEdit;
    edit->setFrame(false);
    return edit;
}

// Pictures are used in pairs: the caller passes the index of the first, and the one right after it
// becomes the button's second picture.
PictureButton *pictureButton(int normal)
{
    auto *button = new PictureButton(ToolbarPictures::picture(normal));
    button->setPictures(ToolbarPictures::picture(normal), ToolbarPictures::picture(normal + 1));
    return button;
}

QString chooseFileByDialog(QWidget *parent)
{
    // The guard lasts as long as the dialog, because getOpenFileName returns only once the dialog
    // is closed.
    MessageBoxUpGuard guard;
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("All files (*)"));
}

} // namespace

PasswordEditor::PasswordEditor(const PasswordNoteServices &services)
    : TwoPageRecordEditor(services, passwordSetup())
    , m_chooseFile(chooseFileByDialog)
{
    m_title = lineEdit();
    m_title->setMaxLength(250);
    m_location = lineEdit();
    m_userName = lineEdit();
    m_accountId = lineEdit();
    m_password = lineEdit();
    // The hidden password shows one "*" per character.
    m_password->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    for (QLineEdit *edit : {m_title, m_location, m_userName, m_accountId, m_password})
        connect(edit, &QLineEdit::textChanged, this, [this] { markChanged(); });
    // A whole address typed or pasted after the "http://" the field starts with replaces it.
    connect(m_location, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString typed = PasswordRecordStore::typedLocation(text);
        if (typed.size() == text.size())
            return;
        const int cut = int(text.size() - typed.size());
        // Read before setSelection, which moves the cursor itself.
        const int cursor = m_location->cursorPosition();
        m_location->setSelection(0, cut); // an edit of its own, which Undo takes back
        m_location->del();
        m_location->setCursorPosition(std::max(0, cursor - cut));
    });
    // A damaged password typed again is stored again.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_keepStoredPassword = false; });
    // Ctrl+C copies the password also while it is masked, as its copy picture does.
    m_password->installEventFilter(this);
    m_hide = new QCheckBox(QStringLiteral("Hide password when typing"));
    // Ticked before the signal is connected, so this starting value neither runs hideChanged nor
    // reaches the settings. The user's own value is put in by showing.
    m_hide->setChecked(true);
    connect(m_hide, &QCheckBox::toggled, this, &PasswordEditor::hideChanged);

    m_locationButton = new QToolButton;
    m_locationButton->setAutoRaise(true);
    m_locationButton->setArrowType(Qt::DownArrow);
    showFocusWhenFlat(m_locationButton); // a Tab stop; Space or Enter opens its menu
    m_locationMenu = new QMenu(this);
    m_webAddress = m_locationMenu->addAction(QStringLiteral("Web Address"), this, &PasswordEditor::chooseWebAddress);
    m_file = m_locationMenu->addAction(QStringLiteral("File..."), this, &PasswordEditor::chooseFile);
    connect(m_locationButton, &QToolButton::clicked, this, [this] {
        m_locationMenu->popup(m_locationButton->mapToGlobal(QPoint(0, m_locationButton->height() + 1)));
    });

    m_go = pictureButton(ToolbarPictures::InsertHyperlink);
    m_go->setToolTip(QStringLiteral("Go to Location"));
    connect(m_go, &PictureButton::clicked, this, &PasswordEditor::goToLocation);
    m_copyUser = pictureButton(ToolbarPictures::Copy);
    m_copyAccount = pictureButton(ToolbarPictures::Copy);
    m_copyPassword = pictureButton(ToolbarPictures::Copy);
    const std::pair<PictureButton *, QLineEdit *> copies[] = {
        {m_copyUser, m_userName}, {m_copyAccount, m_accountId}, {m_copyPassword, m_password}};
    for (const auto &[button, field] : copies) {
        button->setToolTip(QStringLiteral("Copy"));
        // The lambda needs a plain pointer of its own: `field` is a structured binding into the
        // local array, which is gone by the time of a click.
        QLineEdit *target = field;
        connect(button, &PictureButton::clicked, this, [this, target] { copyField(target); });
    }

    m_titleLabel = plainLabel(new QLabel(QStringLiteral("Title:")));
    m_locationLabel = plainLabel(new QLabel(QStringLiteral("Location:")));
    m_userNameLabel = plainLabel(new QLabel(QStringLiteral("User Name:")));
    m_accountIdLabel = plainLabel(new QLabel(QStringLiteral("Account ID:")));
    m_passwordLabel = plainLabel(new QLabel(QStringLiteral("Password:")));
    m_descriptionLabel = plainLabel(new QLabel(QStringLiteral("Description:")));

    auto *grid = new QGridLayout(generalPage());
    grid->setContentsMargins(8, 8, 8, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(5);
    grid->addWidget(m_titleLabel, 0, 0);
    // The title has no picture beside it, so it spans the picture column as well.
    grid->addWidget(framed(m_title), 0, 1, 1, 2);
    grid->addWidget(m_locationLabel, 1, 0);
    auto *locationRow = new QHBoxLayout;
    locationRow->setSpacing(0);
    locationRow->addWidget(m_locationButton);
    locationRow->addWidget(m_location, 1);
    // The arrow button and the location field share one box so that a single frame goes round
    // both.
    auto *locationBox = new QWidget;
    locationBox->setLayout(locationRow);
    locationRow->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(framed(locationBox), 1, 1);
    grid->addWidget(m_go, 1, 2);
    const std::tuple<QLabel *, QLineEdit *, PictureButton *> rows[] = {{m_userNameLabel, m_userName, m_copyUser},
                                                                       {m_accountIdLabel, m_accountId, m_copyAccount},
                                                                       {m_passwordLabel, m_password, m_copyPassword}};
    // Rows 0 and 1 are the title and the location. The loop fills 2 to 4, which leaves 5 for the
    // tick box, 6 for the description label and 7 for the description pane, the one row that
    // stretches.
    int row = 2;
    for (const auto &[label, field, copy] : rows) {
        grid->addWidget(label, row, 0);
        grid->addWidget(framed(field), row, 1);
        grid->addWidget(copy, row, 2);
        ++row;
    }
    grid->addWidget(m_hide, row++, 1, 1, 2);
    grid->addWidget(m_descriptionLabel, row++, 0, 1, 3);
    grid->addWidget(richText()->generalPane(), row, 0, 1, 3);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // Done after the layout is filled, because Qt orders only widgets of the same window and the
    // fields join this one through the grid.
    setTabOrder(m_title, m_location);
    setTabOrder(m_location, m_userName);
    setTabOrder(m_userName, m_accountId);
    setTabOrder(m_accountId, m_password);
    setTabOrder(m_password, m_hide);
    // The buttons go in the second list, which setFieldChain puts behind the dialog buttons and
    // tabs, so Tab from the location goes to the user name and not to a picture.
    setFieldChain({m_title, m_location, m_userName, m_accountId, m_password, m_hide},
                  {m_locationButton, m_go, m_copyUser, m_copyAccount, m_copyPassword});
}

PasswordEditor *PasswordEditor::createNew(const PasswordNoteServices &services, qint64 ownerId)
{
    auto *editor = new PasswordEditor(services);
    PasswordRecord record;
    record.ownerId = ownerId;
    record.location = QLatin1String(PasswordRecordStore::EmptyLocation);
    // A new record has no password to read, but with a locked vault none can be entered either, so
    // the field starts disabled as it does for a stored record.
    const PasswordVault *vault = services.editor.context ? &services.editor.context->passwords() : nullptr;
    editor->fill(record, vault && vault->isLocked() ? PasswordReading::Locked : PasswordReading::Ok);
    editor->showEditor();
    return editor;
}

PasswordEditor *PasswordEditor::createForRecord(const PasswordNoteServices &services, const LoadedPassword &loaded)
{
    auto *editor = new PasswordEditor(services);
    // Set before showEditor, since showing a window sets its caption from the mode.
    editor->setModeText(QString::fromLatin1(EditModeText));
    editor->fill(loaded.record, loaded.reading);
    editor->showEditor();
    editor->warnIfDamaged();
    return editor;
}

// Puts a record into the fields and decides from `reading` whether the password field can be
// trusted as the password. Locked shows a disabled field with an explaining text; a damaged
// password leaves an enabled field in which the user can type a new one.
void PasswordEditor::fill(const PasswordRecord &record, PasswordReading reading)
{
    FillScope filling(this);
    setRecordId(record.id);
    setOwnerId(record.ownerId);
    bool cut = fillLineField(m_title, record.title, 250);
    // The call stands left of `||` so that it runs even when an earlier field was already cut. The
    // other way round, one cut value would leave the later fields unfilled.
    cut = fillLineField(m_location, record.location, m_location->maxLength()) || cut;
    cut = fillLineField(m_userName, record.userName, m_userName->maxLength()) || cut;
    cut = fillLineField(m_accountId, record.accountId, m_accountId->maxLength()) || cut;
    setValueCut(cut);
    // Stays set until the user types in the password field or a recovered password is put there.
    // The setText calls below do not clear it, because textEdited is sent for user edits and not
    // for setText.
    m_keepStoredPassword = reading != PasswordReading::Ok;
    const bool locked = reading == PasswordReading::Locked;
    m_password->setEnabled(!locked);
    m_copyPassword->setEnabled(!locked);
    if (locked) {
        // The explaining text has to be readable, so masking is off whatever the tick box says.
        m_password->setEchoMode(QLineEdit::Normal);
        m_password->setText(passwordLockedText());
    } else {
        m_password->setText(record.password.value_or(QString()));
    }
    loadDocument(record.description);
    if (reading == PasswordReading::Damaged && services().context)
        if (services().context->passwords().reportDamageOnce({PasswordVault::RevealStatus::Damaged, {}}))
            showMessage(this, MessageKind::Warning, passwordDamagedMessage());
}

bool PasswordEditor::hidePasswordSetting() const
{
    return services().context ? services().context->startupValues().hidePasswordTyping : true;
}

// Brings the tick box in line with the setting each time the editor is shown, because another
// password editor may have changed it.
void PasswordEditor::showing()
{
    {
        FillScope filling(this);
        m_hide->setChecked(hidePasswordSetting());
    }
    // Called directly because toggled is not sent when the tick stays as it was, and the echo mode
    // must be set in that case too. The setting is not written again: keepHideSetting finds it
    // equal and returns.
    hideChanged();
    TwoPageRecordEditor::showing();
}

void PasswordEditor::hideChanged()
{
    // The locked text is never masked: there is no password behind it.
    if (m_password->isEnabled())
        m_password->setEchoMode(m_hide->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
    // The tick is the user's setting for every password editor, not part of the record: it
    // changes nothing to save and is kept as soon as the user sets it.
    if (!isFilling())
        keepHideSetting();
}

// The password is kept only in its encrypted form: with the key missing or no key store, a typed
// password is left out of the kept changes rather than written in the clear.
QStringList PasswordEditor::recoveryFields() const
{
    // The positions are a format shared with restoreFields: 0 to 3 are the plain fields, with the
    // title first because unsavedEdit reads it there. A "1" at 4 says that the encrypted password
    // follows at 5; without a password the list ends at four entries.
    QStringList fields{m_title->text(), m_location->text(), m_userName->text(), m_accountId->text()};
    AppContext *context = services().context;
    if (!m_keepStoredPassword && context && context->passwords().state() == PasswordVault::State::Unlocked)
        if (const std::optional<QString> sealed = context->passwords().protect(m_password->text()))
            fields << QStringLiteral("1") << *sealed;
    return fields;
}

void PasswordEditor::restoreFields(const QStringList &fields)
{
    QLineEdit *lines[] = {m_title, m_location, m_userName, m_accountId};
    // QStringList::value gives an empty string for a missing entry, so a short list clears fields
    // instead of failing.
    for (int i = 0; i < 4; ++i)
        lines[i]->setText(fields.value(i));
    AppContext *context = services().context;
    // Without the marker the password field and m_keepStoredPassword stay as fill left them, so a
    // password that was not kept is not mistaken for an emptied one.
    if (fields.value(4) != QLatin1String("1") || !context)
        return;
    const PasswordVault::Revealed revealed = context->passwords().reveal(fields.value(5));
    if (revealed.ok()) {
        m_password->setText(revealed.text);
        // Cleared by hand, as setText sends no textEdited. Otherwise the next save would leave the
        // recovered password out.
        m_keepStoredPassword = false;
    }
}

QWidget *PasswordEditor::controlBeforeEditor() const
{
    return m_hide;
}

QWidget *PasswordEditor::firstField() const
{
    return m_title;
}

void PasswordEditor::goToLocation()
{
    // Goes through typedLocation like the typing handler, so a leftover prefix in front of a whole
    // address is not passed on; when nothing remains, nothing is opened.
    const QString location = PasswordRecordStore::typedLocation(m_location->text());
    if (location.isEmpty() || !services().context)
        return;
    openOnDesktop(services().context->shell(), urlOfLocation(location), this);
}

void PasswordEditor::chooseWebAddress()
{
    // Replaces whatever location was there. The cursor then goes to the end with nothing selected,
    // so typing continues after the prefix instead of overwriting it.
    m_location->setText(QLatin1String(PasswordRecordStore::EmptyLocation));
    m_location->setFocus();
    m_location->deselect();
    m_location->end(false);
}

void PasswordEditor::chooseFile()
{
    // An empty path means the dialog was cancelled: the location stays, and only the focus returns
    // to it.
    const QString path = m_chooseFile ? m_chooseFile(this) : QString();
    if (!path.isEmpty())
        m_location->setText(path);
    m_location->setFocus();
    m_location->deselect();
    m_location->end(false);
}

// Qt offers a key first as ShortcutOverride. Accepting that makes it arrive as an ordinary
// KeyPress, where the selected part of the password is copied and marked as secret. With nothing
// selected the key is still used up and the clipboard is left alone.
bool PasswordEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast below, since a filter receives events of other classes
    // too.
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (watched == m_password && key && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        // A masked field leaves Ctrl+C to the shortcuts; it is the field's here.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // A masked field copies nothing of its own; the selection goes the copy picture's way.
        const QString selected = m_password->selectedText();
        if (!selected.isEmpty() && m_password->isEnabled()) {
            AppContext *context = services().context;
            copyPlainText(selected, true, context ? secretClipboardSeconds(context->settings()) : 0);
        }
        return true;
    }
    return TwoPageRecordEditor::eventFilter(watched, event);
}

void PasswordEditor::copyField(QLineEdit *field)
{
    // A disabled password field holds the locked text, which must not land on the clipboard as if
    // it were the password.
    if (field->text().isEmpty() || !field->isEnabled())
        return;
    field->setFocus();
    field->selectAll();
    // Only the password is marked secret and given the clipboard time from the settings; the other
    // fields pass 0.
    const bool secret = field == m_password;
    AppContext *context = services().context;
    copyPlainText(field->text(), secret, secret && context ? secretClipboardSeconds(context->settings()) : 0);
}

// Collects the fields and saves them. The checks that can refuse come before the save, so a false
// return from one of them means nothing was written and the user's text is still in the editor.
bool PasswordEditor::storeRecord()
{
    AppContext *context = services().context;
    Database *db = databaseForSave();
    if (!db)
        return false;
    PasswordRecord record;
    record.id = recordId();
    record.ownerId = ownerId();
    record.title = m_title->text();
    record.location = m_location->text();
    record.userName = m_userName->text();
    record.accountId = m_accountId->text();
    // No value and an empty value differ: no value leaves the stored password alone, while an
    // empty field that can be trusted is saved as an empty password.
    if (m_keepStoredPassword)
        record.password.reset();
    else
        record.password = m_password->text();
    // The context needs no test here, because databaseForSave returns a database only when there
    // is a context. A kept password is not checked, as the field's text is not going to be stored.
    if (!m_keepStoredPassword && context->passwords().refusesInClear(m_password->text())) {
        showMessage(this, MessageKind::Warning,
                    uiText("Password Looks Encrypted",
                           "The password begins like an encrypted value (\"ENC...:\") and cannot be kept "
                           "unencrypted while no key store is available. Please change its beginning."));
        m_password->setFocus();
        return false;
    }
    // No value means the document could not be turned into something to store, which ends the
    // save.
    const std::optional<QByteArray> description = checkedDocumentToStore();
    if (!description)
        return false;
    record.description = *description;
    return takeSaveResult(PasswordRecordStore::save(*db, context->passwords(), record, context->clock().now(),
                                                    pageShows()));
}

void PasswordEditor::keepHideSetting()
{
    AppContext *context = services().context;
    const bool hide = m_hide->isChecked();
    if (!context || hide == context->startupValues().hidePasswordTyping)
        return;
    // Both places are updated: hidePasswordSetting reads the startup values, so an editor shown
    // later in this run would miss a change made only in the stored settings.
    StartupValues values = context->startupValues();
    values.hidePasswordTyping = hide;
    context->setStartupValues(values);
    context->settings().saveHidePasswordTyping(hide);
}

void PasswordEditor::translateOwnTexts()
{
    // The English of both keys is the mode's own caption.
    setWindowTitle(isEditMode() ? uiText("PASSWORDS - edit record", "Passwords - edit record")
                                : uiText("PASSWORDS - add new record", "Passwords - add new record"));
    m_titleLabel->setText(uiText("Record Title", "Title:"));
    m_locationLabel->setText(uiText("Location", "Location:"));
    m_webAddress->setText(uiText("Link to Web Address", "Web Address"));
    m_file->setText(uiText("Link to File", "File..."));
    m_go->setToolTip(plainToolTip(uiText("Go To Location", "Go to Location")));
    const QString copy = uiText("Copy", "Copy");
    for (PictureButton *button : {m_copyUser, m_copyAccount, m_copyPassword})
        button->setToolTip(plainToolTip(copy));
    m_userNameLabel->setText(uiText("User Name text", "User Name:"));
    m_accountIdLabel->setText(uiText("Account ID text", "Account ID:"));
    m_passwordLabel->setText(uiText("Password text", "Password:"));
    m_hide->setText(uiText("Hide password when typing", "Hide password when typing"));
    m_descriptionLabel->setText(uiText("Description", "Description:"));
    // The locked text is itself translated, so it is set anew after a language change. The scope
    // marks this as filling, not as an edit by the user.
    if (!m_password->isEnabled()) {
        FillScope filling(this);
        m_password->setText(passwordLockedText());
    }
}
