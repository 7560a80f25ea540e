#pragma once

#include "appointments/alarmstate.h"
#include "shell/messageboxflag.h"

#include <QDialog>

#include <functional>
#include <optional>

class DialogButton;
class GlyphButton;
class HelpService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;
class SoundPlayer;

// "Advanced Alarm options": the sound of a reminder and its alarm action (none, open the listed
// programs and documents, shut down, restart, log off). Filled from and written into the alarm
// state of the editor that owns the reminder; it reads and writes nothing else.
class AlarmOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int HelpContext = 40;

    // Chooses a file to open; `programs` tells the program chooser from the sound chooser. Empty
    // when the user cancels.
    using FilePicker = std::function<QString(QWidget *parent, bool programs, const QString &start)>;

    // `help` and `sound` must outlive the dialog.
    AlarmOptionsDialog(const HelpService &help, SoundPlayer &sound, QWidget *parent = nullptr);
    ~AlarmOptionsDialog() override;

    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }

    // The caller's copies in, before showing.
    void fill(const AlarmState &state);
    // The copies after Save: the sound only while "Play sound:" is checked, the list only for
    // action 1 (any other action keeps the caller's list).
    AlarmState written(AlarmState state) const;

    // The buttons and picture buttons.
    void save();
    void add();
    void remove();
    void replace();
    void browseProgram();
    void browseSound();
    void testSound();

    void done(int result) override;

    QComboBox *actionCombo() const { return m_action; }
    QListWidget *fileList() const { return m_files; }
    QLineEdit *entryEdit() const { return m_entry; }
    QCheckBox *playSoundCheck() const { return m_playSound; }
    QLineEdit *soundEdit() const { return m_soundFile; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *replaceButton() const { return m_replace; }
    GlyphButton *browseProgramButton() const { return m_browseProgram; }
    GlyphButton *browseSoundButton() const { return m_browseSound; }
    GlyphButton *testButton() const { return m_test; }
    DialogButton *saveButton() const { return m_save; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void translateTexts();
    void applyActionRule();
    void applySoundRule();
    // The entry as one line: a line break would split it into two stored lines.
    QString entryText() const;
    QStringList listedFiles() const;
    bool soundFileExists() const;
    void warnSoundMissing();

    const HelpService &m_help;
    SoundPlayer &m_sound;
    FilePicker m_picker;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;

    QLabel *m_picture = nullptr;
    QLabel *m_actionLabel = nullptr;
    QComboBox *m_action = nullptr;
    QListWidget *m_files = nullptr;
    QLineEdit *m_entry = nullptr;
    GlyphButton *m_browseProgram = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_replace = nullptr;
    QCheckBox *m_playSound = nullptr;
    QLineEdit *m_soundFile = nullptr;
    GlyphButton *m_browseSound = nullptr;
    GlyphButton *m_test = nullptr;
    DialogButton *m_save = nullptr;
    DialogButton *m_cancel = nullptr;
};
