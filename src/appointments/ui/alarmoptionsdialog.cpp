/*
 * Lets the user edit a reminder's sound and alarm action in a modal dialog whose widgets hold the
 * whole working state. The caller runs fill, shows the dialog and, once it is accepted, takes the
 * result from written. Each showing renews the texts, empties the entry and applies the two
 * enabling rules, which afterwards follow the action combo and the sound check box. save validates
 * and closes only when the input is usable.
 */
#include "appointments/ui/alarmoptionsdialog.h"

#include "appointments/ui/appointmentdialogparts.h"
#include "controls/core/plaintooltip.h"
#include "controls/dialogbutton.h"
#include "controls/glyphbutton.h"
#include "platform/soundplayer.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

namespace Parts = AppointmentDialogParts;
constexpr int SeparatorY = 224;
// Must match the number of texts in translateTexts: the constructor adds this many items and fill
// checks stored actions against it.
constexpr int ActionCount = 5;
// The combo index is also the number stored as the action, so the order of the items is part of
// the stored format.
constexpr int RunFilesAction = 1;

// The default picker; setFilePicker can put another in its place.
QString pickWithFileDialog(QWidget *parent, bool programs, const QString &start)
{
    // Programs here are any file the desktop can run or open: no extension marks them.
    const QString filter = programs ? QStringLiteral("All files (*)")
                                    : QStringLiteral("Sound Files (*.wav);;All files (*)");
    return QFileDialog::getOpenFileName(parent, QString(), start, filter);
}

} // namespace

AlarmOptionsDialog::AlarmOptionsDialog(const HelpService &help, SoundPlayer &sound, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_help(help), m_sound(sound), m_picker(pickWithFileDialog)
{
    setModal(true);
    setFixedSize(340, 267);
    setWindowBackground(this);

    m_picture = new QLabel(this);
    m_picture->setPixmap(Parts::alarmPicture());
    m_picture->setGeometry(8, 8, 32, 32);
    m_actionLabel = Parts::label(this, 50, 8, 200);
    m_action = Parts::combo(this, 50, 27, 282);
    // Blank items give the combo a current index of 0 before the texts arrive. translateTexts
    // saves and restores that index, so an empty combo would end up with nothing selected.
    for (int i = 0; i < ActionCount; ++i)
        m_action->addItem(QString());
    m_files = Parts::list(this, 50, 54, 200, 78);
    const auto flatButton = [this](int y) {
        auto *button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setGeometry(258, y, 74, 22);
        return button;
    };
    m_add = flatButton(54);
    m_remove = flatButton(80);
    m_replace = flatButton(106);
    m_entry = Parts::lineEdit(this, 50, 140, 254);
    m_browseProgram = new GlyphButton(GlyphButton::Glyph::Browse, this);
    m_browseProgram->move(310, 140);

    m_playSound = new QCheckBox(this);
    m_playSound->setGeometry(50, 168, 200, 20);
    m_playSound->setChecked(true);
    m_soundFile = Parts::lineEdit(this, 50, 192, 228);
    m_browseSound = new GlyphButton(GlyphButton::Glyph::Browse, this);
    m_browseSound->move(284, 192);
    m_test = new GlyphButton(GlyphButton::Glyph::Test, this);
    m_test->move(310, 192);

    m_save = new DialogButton(this);
    m_save->setDefault(true);
    // With a width of 340, Save starts at 156 and ends at 241, and Cancel starts at 247: a gap of
    // 6, with 8 left at the right edge.
    m_save->setGeometry(width() - 2 * 85 - 14, 234, 85, 25);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    m_cancel->setGeometry(width() - 85 - 8, 234, 85, 25);

    setTabOrder(m_action, m_files);
    setTabOrder(m_files, m_entry);
    setTabOrder(m_entry, m_playSound);
    setTabOrder(m_playSound, m_soundFile);
    setTabOrder(m_soundFile, m_save);
    setTabOrder(m_save, m_cancel);

    // Connected only after all the controls exist and the check box has its initial state, so no
    // rule runs on a half-built dialog.
    connect(m_action, &QComboBox::currentIndexChanged, this, &AlarmOptionsDialog::applyActionRule);
    connect(m_playSound, &QCheckBox::toggled, this, &AlarmOptionsDialog::applySoundRule);
    // A clicked line goes into the entry, where it can be edited and put back with Replace.
    connect(m_files, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { m_entry->setText(item->text()); });
    connect(m_add, &QToolButton::clicked, this, &AlarmOptionsDialog::add);
    connect(m_remove, &QToolButton::clicked, this, &AlarmOptionsDialog::remove);
    connect(m_replace, &QToolButton::clicked, this, &AlarmOptionsDialog::replace);
    connect(m_browseProgram, &GlyphButton::clicked, this, &AlarmOptionsDialog::browseProgram);
    connect(m_browseSound, &GlyphButton::clicked, this, &AlarmOptionsDialog::browseSound);
    connect(m_test, &GlyphButton::clicked, this, &AlarmOptionsDialog::testSound);
    connect(m_save, &DialogButton::clicked, this, &AlarmOptionsDialog::save);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    installHelpKey(this, m_help, HelpContext);
    translateTexts();
}

AlarmOptionsDialog::~AlarmOptionsDialog() = default;

void AlarmOptionsDialog::translateTexts()
{
    setWindowTitle(uiText("Advanced alarm options window", "Advanced Alarm options"));
    m_actionLabel->setText(uiText("Action", "Action:"));
    const QStringList actions = {uiText("Action None", "None"),
                                 uiText("Action Run application", "Run application or open file"),
                                 uiText("Action Shut down", "System shut down"),
                                 uiText("Action Restart", "System restart"), uiText("Action Log off", "User log off")};
    {
        // Clearing the combo changes its index. Without the blocker applyActionRule would run, see
        // an action other than running files, and empty the file list on every showing.
        const QSignalBlocker blocker(m_action);
        const int index = m_action->currentIndex();
        m_action->clear();
        m_action->addItems(actions);
        m_action->setCurrentIndex(index);
    }
    const QString browse = uiText("Button Browse", "Browse");
    m_browseProgram->setToolTip(plainToolTip(browse));
    m_browseProgram->setAccessibleName(browse);
    m_browseSound->setToolTip(plainToolTip(browse));
    m_browseSound->setAccessibleName(browse);
    m_test->setToolTip(plainToolTip(uiText("Button Test", "Test")));
    m_test->setAccessibleName(m_test->toolTip());
    m_playSound->setText(uiText("Options Play sound", "Play sound:"));
    m_add->setText(uiText("Add Button", "Add"));
    m_remove->setText(uiText("Remove Button", "Remove"));
    m_replace->setText(uiText("Replace Button", "Replace"));
    m_save->setCaption(uiText("Save", "Save"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}

void AlarmOptionsDialog::fill(const AlarmState &state)
{
    // Holds back applyActionRule while the action is set; showEvent applies it once everything is
    // filled. The check box is not blocked, so a change there runs applySoundRule at once.
    const QSignalBlocker blocker(m_action);
    m_playSound->setChecked(state.playSound == QLatin1String("Y"));
    m_soundFile->setText(state.soundFile);
    bool ok = false;
    const int action = state.alarmAction.toInt(&ok);
    // Text that is no number or lies outside 0 to 4 selects the first action: "4" stays 4, while
    // "7" becomes 0.
    m_action->setCurrentIndex(ok && action >= 0 && action < ActionCount ? action : 0);
    m_files->clear();
    if (state.alarmAction == QLatin1String("1")) {
        for (const QString &line : state.alarmTasks)
            if (!line.isEmpty())
                m_files->addItem(line);
    }
}

// Works on a copy of the caller's state, so fields not assigned here come back unchanged.
AlarmState AlarmOptionsDialog::written(AlarmState state) const
{
    if (m_playSound->isChecked()) {
        state.playSound = QStringLiteral("Y");
        state.soundFile = m_soundFile->text();
    } else {
        state.playSound = QStringLiteral("N");
        // With the sound off the path is dropped from the result, though the field in the dialog
        // still shows it.
        state.soundFile.clear();
    }
    state.alarmAction = QString::number(m_action->currentIndex());
    if (m_action->currentIndex() == RunFilesAction)
        state.alarmTasks = listedFiles();
    return state;
}

void AlarmOptionsDialog::showEvent(QShowEvent *event)
{
    // The guard is held from the first showing until done; a repeated show event in between must
    // not create it again.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    translateTexts();
    // save adds whatever is left in the entry to the list, so text from an earlier showing must
    // not linger.
    m_entry->clear();
    // Both rules are called directly, because fill blocks the combo's signal and a check box set
    // to the state it already has sends none.
    applyActionRule();
    applySoundRule();
    m_action->setFocus();
    QDialog::showEvent(event);
}

// Accepting and rejecting both end here, so the guard is released either way, and before the base
// class finishes the dialog.
void AlarmOptionsDialog::done(int result)
{
    m_messageBoxUp.reset();
    QDialog::done(result);
}

void AlarmOptionsDialog::applyActionRule()
{
    const bool runFiles = m_action->currentIndex() == RunFilesAction;
    if (!runFiles) {
        // Another action discards the list at once.
        m_files->clear();
        m_entry->clear();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_add, m_remove, m_replace, m_browseProgram})
        w->setEnabled(runFiles);
    // The parent is switched rather than the control: Qt disables children along with their
    // parent, so the field and its surroundings change together. This relies on the control having
    // a container of its own below the dialog.
    m_entry->parentWidget()->setEnabled(runFiles);
    m_files->parentWidget()->setEnabled(runFiles);
}

// The path stays in the field while the sound is off, so checking the box again before saving
// brings it back into use.
void AlarmOptionsDialog::applySoundRule()
{
    const bool on = m_playSound->isChecked();
    m_soundFile->parentWidget()->setEnabled(on);
    m_browseSound->setEnabled(on);
    m_test->setEnabled(on);
}

QString AlarmOptionsDialog::entryText() const
{
    QString text = m_entry->text();
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QStringList AlarmOptionsDialog::listedFiles() const
{
    QStringList files;
    for (int i = 0; i < m_files->count(); ++i)
        files.append(m_files->item(i)->text());
    return files;
}

// Accepts a line that is already listed; only save looks for duplicates.
void AlarmOptionsDialog::add()
{
    const QString text = entryText();
    if (!text.isEmpty())
        m_files->addItem(text);
}

void AlarmOptionsDialog::remove()
{
    // With no current item this deletes a null pointer, which does nothing. Otherwise the item
    // takes itself out of the list as it is destroyed.
    delete m_files->currentItem();
}

void AlarmOptionsDialog::replace()
{
    const QString text = entryText();
    // Needs both a current line and some text, so an empty entry cannot blank out a line.
    if (QListWidgetItem *item = m_files->currentItem(); item && !text.isEmpty())
        item->setText(text);
}

void AlarmOptionsDialog::browseProgram()
{
    const QString file = m_picker(this, true, m_entry->text());
    // Cancelling leaves the entry alone. A chosen file goes only into the entry and joins the list
    // through Add, Replace or save.
    if (!file.isEmpty())
        m_entry->setText(QFileInfo(file).absoluteFilePath());
}

void AlarmOptionsDialog::browseSound()
{
    const QString file = m_picker(this, false, m_soundFile->text());
    // Made absolute so that the path does not depend on the working directory when it is used
    // later.
    if (!file.isEmpty())
        m_soundFile->setText(QFileInfo(file).absoluteFilePath());
}

bool AlarmOptionsDialog::soundFileExists() const
{
    const QString file = m_soundFile->text();
    // A folder does not count as a sound file, even if it exists.
    return !file.isEmpty() && QFileInfo(file).isFile();
}

void AlarmOptionsDialog::warnSoundMissing()
{
    showMessage(this, MessageKind::Warning, uiText("Alarm error message 2", "Sound file doesn't exist."));
    m_soundFile->setFocus();
}

void AlarmOptionsDialog::testSound()
{
    if (!soundFileExists()) {
        warnSoundMissing();
        return;
    }
    m_sound.play(m_soundFile->text());
}

// Each failed check warns, moves the focus to the field concerned and returns with the dialog
// still open. The files are checked before the sound, so one attempt shows at most one warning.
void AlarmOptionsDialog::save()
{
    const bool runFiles = m_action->currentIndex() == RunFilesAction;
    if (runFiles) {
        // A file typed or browsed but not yet added is saved with the others.
        const QString text = entryText();
        // Clicking a line copies it into the entry, so without the duplicate test saving right
        // afterwards would list that file twice. The match is exact: a line edited in the entry
        // but not replaced is added beside the old one.
        if (!text.isEmpty() && !listedFiles().contains(text))
            m_files->addItem(text);
        // Reached with an empty list only when the entry held nothing either.
        if (m_files->count() == 0) {
            showMessage(this, MessageKind::Warning, uiText("Alarm error message 1", "File to execute doesn't exist."));
            m_files->setFocus();
            return;
        }
    }
    // A missing sound file matters only while the sound is on, since written drops the path
    // otherwise.
    if (m_playSound->isChecked() && !soundFileExists()) {
        warnSoundMissing();
        return;
    }
    accept();
}

void AlarmOptionsDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // At a width of 340 the line is 324 long, leaving 8 free at either end.
    p.fillRect(8, SeparatorY, width() - 16, 1, Parts::frameColor());
}
