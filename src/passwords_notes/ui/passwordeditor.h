#pragma once

#include "passwords_notes/passwordrecordstore.h"
#include "passwords_notes/ui/twopagerecordeditor.h"

#include <functional>

class PictureButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// The password editor: title, location (with the Web Address / File... menu and Go to Location),
// user name, account ID and password (each with a copy picture), "Hide password when typing" and
// the description on two pages. One per stored record; made and found by PasswordNoteOpener.
class PasswordEditor : public TwoPageRecordEditor
{
    Q_OBJECT

public:
    static constexpr const char *AddModeText = "Passwords - add new record";
    static constexpr const char *EditModeText = "Passwords - edit record";

    // A new record under the folder `ownerId`, shown.
    static PasswordEditor *createNew(const PasswordNoteServices &services, qint64 ownerId);
    // A stored record as loaded, shown.
    static PasswordEditor *createForRecord(const PasswordNoteServices &services, const LoadedPassword &loaded);

    // The file dialog of File...; tests replace it. Returns the chosen path, empty when cancelled.
    using FileChooser = std::function<QString(QWidget *parent)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    QLineEdit *titleEdit() const { return m_title; }
    QLineEdit *locationEdit() const { return m_location; }
    QLineEdit *userNameEdit() const { return m_userName; }
    QLineEdit *accountIdEdit() const { return m_accountId; }
    QLineEdit *passwordEdit() const { return m_password; }
    QCheckBox *hideBox() const { return m_hide; }
    QToolButton *locationButton() const { return m_locationButton; }
    QMenu *locationMenu() const { return m_locationMenu; }
    PictureButton *goButton() const { return m_go; }
    PictureButton *copyUserNameButton() const { return m_copyUser; }
    PictureButton *copyAccountIdButton() const { return m_copyAccount; }
    PictureButton *copyPasswordButton() const { return m_copyPassword; }

    void goToLocation();
    void chooseWebAddress();
    void chooseFile();
    void copyField(QLineEdit *field);

    QWidget *controlBeforeEditor() const override;

protected:
    void showing() override;
    bool storeRecord() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void translateOwnTexts() override;
    QWidget *firstField() const override;
    QStringList recoveryFields() const override;
    void restoreFields(const QStringList &fields) override;

private:
    explicit PasswordEditor(const PasswordNoteServices &services);
    void fill(const PasswordRecord &record, PasswordReading reading);
    void hideChanged();
    void keepHideSetting();
    bool hidePasswordSetting() const;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_locationLabel = nullptr;
    QLabel *m_userNameLabel = nullptr;
    QLabel *m_accountIdLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_location = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_accountId = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_hide = nullptr;
    QToolButton *m_locationButton = nullptr;
    QMenu *m_locationMenu = nullptr;
    QAction *m_webAddress = nullptr;
    QAction *m_file = nullptr;
    PictureButton *m_go = nullptr;
    PictureButton *m_copyUser = nullptr;
    PictureButton *m_copyAccount = nullptr;
    PictureButton *m_copyPassword = nullptr;
    FileChooser m_chooseFile;
    // The stored password cannot be read (locked vault, or damaged and not typed again): the
    // save leaves it alone.
    bool m_keepStoredPassword = false;
};
