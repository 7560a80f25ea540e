#pragma once

#include "shell/messageboxflag.h"

#include <QDialog>

#include <optional>

class DialogButton;
class QCheckBox;
class QComboBox;
class QLabel;
class RecentList;

// "Find": the text to search for (offering the search history, newest first) and the two
// options. Find with an empty text warns and stays; otherwise it records the text in the history
// and closes with Accepted. Close, Esc and the close box search nothing. Stays on top;
// `MessageBoxUp` is raised from showing to closing. No help key.
class RichTextFindDialog : public QDialog
{
    Q_OBJECT

public:
    // `history` outlives the dialog; its entries fill the drop-down list now.
    explicit RichTextFindDialog(RecentList &history, QWidget *parent = nullptr);

    // The selection's text (cut before its first paragraph break) when there is one, else the
    // newest search.
    void prefill(const QString &selectedText);
    void setOptions(bool caseSensitive, bool wholeWords);

    QString text() const;
    bool caseSensitive() const;
    bool wholeWords() const;
    QComboBox *textBox() const { return m_text; }
    DialogButton *findButton() const { return m_find; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void translateTexts();
    void onFind();

    RecentList &m_history;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    QLabel *m_label;
    QComboBox *m_text;
    QCheckBox *m_case;
    QCheckBox *m_whole;
    DialogButton *m_find;
    DialogButton *m_close;
};
