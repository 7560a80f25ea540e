#pragma once

#include "addressbook/contactrecord.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "shell/ui/recordeditorwindow.h"

#include <functional>

class AppointmentEditorDialogs;
class DateField;
class FieldGrid;
class NumericEdit;
class PhotoBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class TabButton;

// What every contact editor is given by its opener; all of it outlives the editors.
struct AddressEditorServices
{
    RecordEditorServices base;
    AppointmentEditorDialogs *alarmDialogs = nullptr; // the alarm options; none: nothing changes
    // Whether the main window shows the address page: a save then opens the record's folders.
    std::function<bool()> addressPageShown;
    // The picture file chosen for the photo (empty: cancelled); none: the desktop's open dialog.
    std::function<QString(QWidget *parent, const QString &filter)> choosePicture;
};

// The contact editor: one contact's title, free fields, addresses, photo, birthday with its
// reminder, and description. Non-modal, one per stored record (the opener sees to that).
class AddressEditor : public RecordEditorWindow, public RichTextHost
{
    Q_OBJECT

public:
    // Create, register, fill and show. `startModified`: the record is not stored yet (a card read
    // from a file), Apply starts enabled.
    static AddressEditor *create(const AddressEditorServices &services, const ContactRecord &record,
                                 bool startModified = false);

    // The record as it would be stored now.
    ContactRecord currentRecord() const;
    // The reminder was snoozed in the reminder window: both ticks set, the reminder kept.
    void reminderSnoozed() override;
    void translateTexts() override;

    // The record as shown while Apply is enabled.
    std::optional<RecoveredEdit> unsavedEdit() const override;
    // Puts kept changes (unsavedEdit's state) into the editor, which then counts as changed.
    // False when the state does not read; nothing changes then.
    bool applyRecovered(const QByteArray &state);

    QWidget *controlBeforeEditor() const override;
    QWidget *okButton() const override;
    QWidget *hostWindow() const override { return const_cast<AddressEditor *>(this); }
    AppContext *appContext() const override { return services().context; }
    const HelpService *helpService() const override { return services().help; }

    static QSize designedSize() { return {528, 392}; }
    static constexpr int HelpContext = 21;

    // The controls, for the tests and the screenshots.
    RichTextEditor *richText() const { return m_richText; }
    QLineEdit *titleEdit() const { return m_title; }
    FieldGrid *fieldGrid() const { return m_grid; }
    QPlainTextEdit *emailBox() const { return m_email; }
    QPlainTextEdit *webBox() const { return m_web; }
    PhotoBox *photoBox() const { return m_photo; }
    QToolButton *browseButton() const { return m_browse; }
    QToolButton *emailButton() const { return m_emailButton; }
    QToolButton *webButton() const { return m_webButton; }
    // The pop-up of the address lines, while one is open or after it closed; null before.
    QMenu *addressMenu() const { return m_addressMenu; }
    QCheckBox *birthdayBox() const { return m_birthday; }
    DateField *birthDate() const { return m_birthDate; }
    QCheckBox *remindBox() const { return m_remind; }
    NumericEdit *amountEdit() const { return m_amount; }
    QComboBox *unitBox() const { return m_unit; }
    QToolButton *alarmButton() const { return m_alarmButton; }
    QCheckBox *deleteEmptyBox() const { return m_deleteEmpty; }
    TabButton *generalTab() const { return m_generalTab; }
    TabButton *descriptionTab() const { return m_descriptionTab; }
    QToolButton *addFieldButton() const { return m_addField; }
    QToolButton *removeFieldButton() const { return m_removeField; }
    QToolButton *moveUpButton() const { return m_moveUp; }
    QToolButton *moveDownButton() const { return m_moveDown; }

protected:
    void showing() override;
    bool storeRecord() override;
    bool ownsEnter(const QWidget *focus) const override;
    bool commitPendingInput() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit AddressEditor(const AddressEditorServices &services);
    void buildControls();
    QWidget *buildGeneralPage();
    void fill(const ContactRecord &record);
    void showPage(RichTextEditor::Page page);
    // Marks the page's tab and tells the editor, for a page shown either way.
    void markPage(RichTextEditor::Page page);

    // The grid.
    FieldList fieldsShown() const;
    void addField();
    void removeField();
    void moveField(int delta);
    void rebuildTitle();
    void titleLeft();

    void browsePhoto();
    // The lines of the e-mail or web box as a pop-up under its picture; a chosen line opens.
    void showAddressMenu(bool mail);
    void updateAddressCursors();
    void birthdayClicked();
    void remindClicked();
    void updateReminderControls();
    void amountEdited(const QString &text);
    void alarmOptions();

    void warn(const QString &text);

    AddressEditorServices m_services;
    ContactRecord m_record; // as filled or last stored; the controls hold what changed
    bool m_descriptionEdited = false;
    bool m_valueCut = false; // a stored value was longer than its line field holds
    bool m_descriptionDamaged = false;
    bool m_titleEditing = false;

    RichTextEditor *m_richText = nullptr;
    QStackedWidget *m_pages = nullptr;
    TabButton *m_generalTab = nullptr;
    TabButton *m_descriptionTab = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLineEdit *m_title = nullptr;
    FieldGrid *m_grid = nullptr;
    QToolButton *m_addField = nullptr;
    QToolButton *m_removeField = nullptr;
    QToolButton *m_moveUp = nullptr;
    QToolButton *m_moveDown = nullptr;
    QLabel *m_emailLabel = nullptr;
    QLabel *m_webLabel = nullptr;
    QPlainTextEdit *m_email = nullptr;
    QPlainTextEdit *m_web = nullptr;
    QToolButton *m_emailButton = nullptr;
    QToolButton *m_webButton = nullptr;
    QMenu *m_addressMenu = nullptr;
    PhotoBox *m_photo = nullptr;
    QToolButton *m_browse = nullptr;
    QLabel *m_loadPhotoLabel = nullptr;
    QCheckBox *m_birthday = nullptr;
    DateField *m_birthDate = nullptr;
    QCheckBox *m_remind = nullptr;
    NumericEdit *m_amount = nullptr;
    QComboBox *m_unit = nullptr;
    QToolButton *m_alarmButton = nullptr;
    QCheckBox *m_deleteEmpty = nullptr;
};
