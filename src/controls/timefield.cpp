/*
 * Lets a time be typed section by section over what the field already shows. While m_wholeSection
 * holds an index, that section is being typed and m_digits counts its digits; -1 leaves the keys
 * to the base class's own rules. A key first chooses its section, then goes to the base class, and
 * a comparison of text and section before and after tells whether it was taken. A refused key
 * beeps and turns the text red until a later key is taken or the focus leaves.
 */
#include "controls/timefield.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TimeField::TimeField(QWidget *parent) : Base(parent)
{
    // Clicks into the text reach the line edit, not the spin box.
    lineEdit()->installEventFilter(this);
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        // A click selects nothing, so this note makes the next letter or digit replace the clicked
        // section as if it were selected.
        m_replaceSection = true;
        m_wholeSection = -1;
    }
    return Base::eventFilter(watched, event);
}

bool TimeField::selectionSpansSections() const
{
    const QLineEdit *edit = lineEdit();
    // Compares lengths: with "12:30" all selected, 5 characters exceed the 2 of the current
    // section.
    return edit->hasSelectedText() && edit->selectedText().size() > sectionText(currentSection()).size();
}

bool TimeField::sectionSelected() const
{
    const QLineEdit *edit = lineEdit();
    return edit->hasSelectedText() && edit->selectedText() == sectionText(currentSection());
}

void TimeField::startSection(int index)
{
    m_wholeSection = index;
    m_digits = 0;
    setCurrentSectionIndex(index);
    // The selection makes the next typed character overwrite the old section text instead of
    // joining it.
    setSelectedSection(sectionAt(index));
}

void TimeField::setRefused(bool refused)
{
    if (refused == m_refused)
        return;
    m_refused = refused;
    QPalette palette = lineEdit()->palette();
    // The way back reads the widget's own palette, so no earlier colour has to be remembered. The
    // local variable hides the method, hence "this->".
    palette.setColor(QPalette::Text, refused ? QColor(Qt::red) : this->palette().color(QPalette::Text));
    lineEdit()->setPalette(palette);
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    // Must come before the printable test: a bare Shift has no text and would end the section
    // being typed.
    if (isModifierKey(event->key())) {
        Base::keyPressEvent(event);
        return;
    }
    const QString typed = event->text();
    // Arrows carry no text and Backspace a control character, so both count as editing and end
    // whole-section typing below.
    const bool printable = typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
    if (!printable) {
        m_wholeSection = -1;
        m_replaceSection = false;
        Base::keyPressEvent(event);
        return;
    }
    const QChar c = typed.at(0);
    // A selection across sections starts over at the first one, so typing 0930 over a fully
    // selected time begins with the hours.
    if (selectionSpansSections())
        startSection(0);
    else if (m_wholeSection < 0 && c.isLetterOrNumber() && (m_replaceSection || sectionSelected()))
        startSection(currentSectionIndex());
    // Spent by one printable key; otherwise a second digit would restart the section and wipe out
    // the first.
    m_replaceSection = false;

    if (m_wholeSection >= 0) {
        if (!c.isLetterOrNumber()) {
            // A separator ends the section being typed; one right after a section filled itself
            // (or before any digit) has nothing to end.
            if (m_digits > 0) {
                if (m_wholeSection + 1 >= sectionCount()) {
                    setRefused(true);
                    QApplication::beep();
                } else {
                    startSection(m_wholeSection + 1);
                }
            }
            event->accept();
            return;
        }
        if (c.isLetter()) {
            // "a" or "p" for the AM/PM section, wherever it stands; "m" goes on in it.
            for (int i = 0; i < sectionCount(); ++i) {
                if (sectionAt(i) == AmPmSection && i != m_wholeSection) {
                    startSection(i);
                    break;
                }
            }
        } else if (m_digits >= 2 || sectionAt(m_wholeSection) == AmPmSection) {
            // A third digit belongs to the next section: after 12 in the hours, 3 starts the
            // minutes. The last section has no next one, so the digit is refused before the base
            // class sees it.
            if (m_wholeSection + 1 >= sectionCount()) {
                setRefused(true);
                QApplication::beep();
                event->accept();
                return;
            }
            startSection(m_wholeSection + 1);
        }
    }

    // The base class does not report whether it used the key, so its effect is measured from these
    // two values.
    const QString before = text();
    const int sectionBefore = currentSectionIndex();
    Base::keyPressEvent(event);
    const bool taken = text() != before || currentSectionIndex() != sectionBefore;
    setRefused(!taken);
    if (!taken) {
        QApplication::beep();
        return;
    }
    if (m_wholeSection >= 0) {
        if (currentSectionIndex() != m_wholeSection) {
            // The section filled itself and the edit moved on.
            m_wholeSection = currentSectionIndex();
            m_digits = 0;
        } else if (c.isDigit()) {
            // Letters are left out of the count, which holds digits the edit has accepted.
            ++m_digits;
        }
    }
}

void TimeField::focusInEvent(QFocusEvent *event)
{
    Base::focusInEvent(event);
    // Forgets the section typed on an earlier visit, so the next key judges the selection afresh.
    m_wholeSection = -1;
}

void TimeField::focusOutEvent(QFocusEvent *event)
{
    Base::focusOutEvent(event);
    m_wholeSection = -1;
    m_replaceSection = false;
    setRefused(false);
}
