#pragma once

#include "controls/sectionededit.h"

#include <QTimeEdit>

// A time edit that takes a typed time as typed. The plain edit reads keys section by section
// from the caret: a caret set by a click sits inside a full section, so digits change nothing,
// and the separator of a whole time lands a section too far once the section before it filled
// itself ("23:35" gives 23:30:35). Here typing that starts a section (reached by Tab, the arrows
// or a click) or a selection of several sections reads a whole time from there: digits fill the
// section, and a separator or a full section moves on to the next.
// A key the time cannot take is refused visibly: the field beeps and shows its text in red
// until the next accepted key or the focus leaves; the time is never changed silently.
class TimeField : public SectionedEdit<QTimeEdit>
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
    using Base = SectionedEdit<QTimeEdit>;

    bool selectionSpansSections() const;
    // The whole current section is selected, as Tab, the arrows and a finished section leave it.
    bool sectionSelected() const;
    void startSection(int index);
    void setRefused(bool refused);

    bool m_replaceSection = false; // the next digit replaces the section under the caret
    int m_wholeSection = -1;       // typing a whole time: the section taking digits, -1 when not
    int m_digits = 0;              // digits typed into that section
    bool m_refused = false;
};
