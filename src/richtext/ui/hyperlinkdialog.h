#pragma once

#include "shell/recordhooks.h"

#include <QDialog>

#include <functional>
#include <optional>

class DialogButton;
class HelpService;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

// "Hyperlink": the text a link shows and its target. The text follows the target while the user
// has not typed a text of their own; an internal link given to the dialog can only be replaced
// through the link-kind menu (the button before the Link field on the Tab walk), never edited by
// hand. OK with an empty Link means "Remove Link".
class HyperlinkDialog : public QDialog
{
    Q_OBJECT
public:
    // Opens the record picker over the dialog; none when cancelled.
    using EntryPicker = std::function<std::optional<PickedRecord>(QWidget *over)>;
    // Asks for a file; empty when cancelled.
    using FilePicker = std::function<QString(QWidget *over)>;

    HyperlinkDialog(const HelpService *help, EntryPicker pickEntry, QWidget *parent = nullptr);

    // Set the Text first, then the Link (the Link's change step runs); an internal Link closes
    // the field to typing.
    void setLinkText(const QString &text);
    void setLink(const QString &link);
    QString linkText() const;
    QString link() const;

    void setFilePicker(FilePicker picker) { m_pickFile = std::move(picker); }
    // What the picked record does to the fields.
    void applyChoice(const PickedRecord &choice);

    QLineEdit *textEdit() const { return m_text; }
    QLineEdit *linkEdit() const { return m_link; }
    QToolButton *kindButton() const { return m_kindButton; }
    QMenu *kindMenu() const { return m_menu; }
    QAction *webAddressItem() const { return m_web; }
    QAction *emailAddressItem() const { return m_email; }
    QAction *fileItem() const { return m_file; }
    QAction *databaseEntryItem() const { return m_entry; }
    QAction *removeLinkItem() const { return m_remove; }
    DialogButton *okButton() const { return m_ok; }

    // The OK rule: blanks and control characters trimmed it is not empty, and it is not a bare
    // "http://", "mailto:" or "AmbrDB-".
    static bool isValidLink(const QString &link);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void translateTexts();
    void textChanged();
    void linkChanged();
    void focusEnd();
    void accept() override;

    EntryPicker m_pickEntry;
    FilePicker m_pickFile;
    QLabel *m_info;
    QLabel *m_textLabel;
    QLabel *m_linkLabel;
    QLineEdit *m_text;
    QLineEdit *m_link;
    QToolButton *m_kindButton;
    QWidget *m_kindFrame = nullptr;
    QMenu *m_menu;
    QAction *m_web;
    QAction *m_email;
    QAction *m_file;
    QAction *m_entry;
    QAction *m_remove;
    DialogButton *m_ok;
    DialogButton *m_cancel;
    QString m_lastText;
    QString m_lastLink;
};
