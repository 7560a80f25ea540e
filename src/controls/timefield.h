#pragma once

#include <QTimeEdit>

// A time edit that takes a typed time as typed. The plain edit reads keys section by section
// from the caret: a caret set by a click sits inside a full section, so digits change nothing,
// and a whole time typed over a selection lands in the wrong sections. Here the first digit
// after a click replaces the section under the caret, and digits typed over a selection of more
// than one section fill the sections from the first on (a separator or a full section moves on).
// A key the time cannot take is refused visibly: the field beeps and shows its text in red
// until the next accepted key or the focus leaves; the time is never changed silently.
class TimeField : public QTimeEdit
{
    Q_OBJECT

public:
    explicit TimeField(QWidget *parent = nullptr);

    // True while the last typed key was refused.
    bool showsRefusal() const { return m_refused; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool selectionSpansSections() const;
    void startSection(int index);
    void setRefused(bool refused);

    bool m_replaceSection = false; // the next digit replaces the section under the caret
    int m_wholeSection = -1;       // typing a whole time: the section taking digits, -1 when not
    int m_digits = 0;              // digits typed into that section
    bool m_refused = false;
};
