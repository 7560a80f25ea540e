#pragma once

#include "controls/sectionededit.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

// What a window asks of a typed date or time field before it acts on the field's value, so that a
// key that saves (Return in an editor) never saves a value other than the one shown.
class TypedInput
{
public:
    virtual ~TypedInput() = default;
    // Takes the text shown as the value. False when the text cannot be read: the field refuses it
    // as it does on leaving (the value it had back, in red, with a beep) and keeps the focus.
    virtual bool takeTypedText() = 0;

    // The typed field `focus` is in, if any.
    static TypedInput *holding(QWidget *focus)
    {
        for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto *input = dynamic_cast<TypedInput *>(w))
                return input;
        }
        return nullptr;
    }
    // True unless the typed field `focus` is in refused its text.
    static bool takeFocusedText(QWidget *focus)
    {
        TypedInput *input = holding(focus);
        return !input || input->takeTypedText();
    }

    // For a button that acts on its window's fields (a dialog's OK, Export, Print): a click first
    // has the typed field holding the window's focus take its text, and a refused text refuses
    // the click, press and release, with the focus left in the field. A button that takes the
    // focus on a press has already made the field leave: a refusal on that leaving refuses the
    // click alike. Without this, the click acts on the value the field gives back.
    static void guardClicks(QWidget *button, bool guarded = true);

protected:
    // Shows the refusal again (red) once the focus is back, without another beep.
    virtual void showRefusalAgain() = 0;
    // A field that refused its text as a mouse press took the focus away tells the guard; the
    // note holds for the press being delivered.
    static void noteRefusedOnPress(QWidget *field);

    friend class TypedClickGuard;
};

// A date or time edit that takes a typed date or time as typed. The plain edit reads keys section
// by section from the caret: a caret set by a click sits inside a full section, so digits change
// nothing; the separator of a whole value lands a section too far once the section before it
// filled itself ("23:35" gives 23:30:35); and a month shown as a name takes no digits, so a typed
// "25/12/2027" loses its month and year. Here typing that starts a section (reached by Tab, the
// arrows or a click) or a selection of several sections reads a whole value from there: digits
// fill the section (a month shown as a name takes its number), and a separator or a full section
// moves on to the next. In a time, a separator after digits typed from the minutes or seconds on
// reads those digits as the hours: "10:15" is ten fifteen wherever it was typed.
// A key the value cannot take is refused visibly: the field beeps and shows its text in red until
// the next accepted key or the focus comes back; the value is never changed silently. A text that
// cannot be read when the focus leaves (a year of fewer digits than it shows) gives the value it
// had back, refused the same way; so does Return on such a text, and the key goes no further (a
// dialog's default button does not act on the old value).
template <class Edit>
class TypedEdit : public SectionedEdit<Edit>, public TypedInput
{
public:
    explicit TypedEdit(QWidget *parent = nullptr) : SectionedEdit<Edit>(parent)
    {
        // Clicks into the text reach the line edit, not the spin box.
        this->lineEdit()->installEventFilter(this);
    }

    // True while the last typed key (or the text left behind) was refused.
    bool showsRefusal() const { return m_refused; }

    bool takeTypedText() override
    {
        const bool readable = this->hasAcceptableInput();
        // An unreadable text gives the value back, as leaving does.
        this->interpretText();
        m_wholeSection = -1;
        m_replaceSection = false;
        if (readable)
            return true;
        refuse();
        return false;
    }

protected:
    using Base = SectionedEdit<Edit>;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == this->lineEdit() && event->type() == QEvent::MouseButtonPress) {
            m_replaceSection = true;
            m_wholeSection = -1;
        }
        return Base::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (isModifierKey(event->key())) {
            Base::keyPressEvent(event);
            return;
        }
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !takeTypedText()) {
            event->accept();
            return;
        }
        const QString typed = event->text();
        const bool printable = typed.size() == 1 && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier);
        if (!printable) {
            m_wholeSection = -1;
            m_replaceSection = false;
            Base::keyPressEvent(event);
            return;
        }
        const QChar c = typed.at(0);
        if (selectionSpansSections())
            startWhole(0);
        else if (m_wholeSection < 0 && c.isLetterOrNumber() && (m_replaceSection || sectionSelected()))
            startWhole(this->currentSectionIndex());
        m_replaceSection = false;

        if (m_wholeSection >= 0) {
            if (!c.isLetterOrNumber()) {
                // A separator ends the section being typed; one right after a section filled itself
                // (or before any digit) has nothing to end.
                if (!readDigitsAsHours()) {
                    retypeDateFromItsStart();
                    if (m_digits > 0) {
                        if (m_wholeSection + 1 >= this->sectionCount())
                            refuse();
                        else
                            startSection(m_wholeSection + 1);
                    }
                }
                m_separatorTyped = true;
                event->accept();
                return;
            }
            if (c.isLetter()) {
                m_typedLetter = true;
                // "a" or "p" for the AM/PM section, wherever it stands; "m" goes on in it.
                for (int i = 0; i < this->sectionCount(); ++i) {
                    if (this->sectionAt(i) == QDateTimeEdit::AmPmSection && i != m_wholeSection) {
                        startSection(i);
                        break;
                    }
                }
            } else if (m_digits >= maxDigits(m_wholeSection) || this->sectionAt(m_wholeSection) == QDateTimeEdit::AmPmSection) {
                if (m_wholeSection + 1 >= this->sectionCount()) {
                    refuse();
                    event->accept();
                    return;
                }
                startSection(m_wholeSection + 1);
            }
            if (c.isDigit() && monthShownAsName(m_wholeSection)) {
                typeMonthDigit(c.digitValue());
                event->accept();
                return;
            }
        }

        const QString before = this->text();
        const int sectionBefore = this->currentSectionIndex();
        const int caretBefore = this->lineEdit()->cursorPosition();
        const bool selectedBefore = this->lineEdit()->hasSelectedText();
        Base::keyPressEvent(event);
        // A digit equal to the one it replaces leaves the text alone but moves the caret.
        const bool taken = this->text() != before || this->currentSectionIndex() != sectionBefore
                           || this->lineEdit()->cursorPosition() != caretBefore
                           || this->lineEdit()->hasSelectedText() != selectedBefore;
        if (!taken) {
            // A date typed from a later section is read again from its first at its first
            // separator: a digit counts there though this section cannot take it ("12" on a
            // four-digit year).
            if (m_wholeSection >= 0 && c.isDigit() && m_startSection > 0 && !m_separatorTyped)
                m_leadingDigits += c;
            refuse();
            return;
        }
        setRefused(false);
        if (m_wholeSection >= 0) {
            if (c.isDigit() && !m_separatorTyped)
                m_leadingDigits += c;
            if (this->currentSectionIndex() != m_wholeSection) {
                // The section filled itself and the edit moved on.
                m_wholeSection = this->currentSectionIndex();
                m_digits = 0;
            } else if (c.isDigit()) {
                ++m_digits;
            }
        }
    }

    void focusInEvent(QFocusEvent *event) override
    {
        Base::focusInEvent(event);
        m_wholeSection = -1;
        setRefused(false);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        const bool unreadable = !this->hasAcceptableInput();
        Base::focusOutEvent(event);
        m_wholeSection = -1;
        m_replaceSection = false;
        setRefused(false);
        if (unreadable) {
            refuse();
            if (event->reason() == Qt::MouseFocusReason)
                noteRefusedOnPress(this);
        }
    }

    void showRefusalAgain() override { setRefused(true); }

private:
    bool selectionSpansSections() const
    {
        const QLineEdit *edit = this->lineEdit();
        return edit->hasSelectedText() && edit->selectedText().size() > this->sectionText(this->currentSection()).size();
    }

    // The whole current section is selected, as Tab, the arrows and a finished section leave it.
    bool sectionSelected() const
    {
        const QLineEdit *edit = this->lineEdit();
        return edit->hasSelectedText() && edit->selectedText() == this->sectionText(this->currentSection());
    }

    bool monthShownAsName(int index) const
    {
        return this->sectionAt(index) == QDateTimeEdit::MonthSection
               && this->displayFormat().contains(QLatin1String("MMM"));
    }

    int maxDigits(int index) const
    {
        if (this->sectionAt(index) == QDateTimeEdit::YearSection)
            return this->displayFormat().contains(QLatin1String("yyyy")) ? 4 : 2;
        if (this->sectionAt(index) == QDateTimeEdit::MSecSection)
            return 3;
        return 2;
    }

    int sectionIndexOf(QDateTimeEdit::Section section) const
    {
        for (int i = 0; i < this->sectionCount(); ++i)
            if (this->sectionAt(i) == section)
                return i;
        return -1;
    }

    void startWhole(int index)
    {
        m_startSection = index;
        m_startValue = this->dateTime();
        m_leadingDigits.clear();
        m_separatorTyped = false;
        m_typedLetter = false;
        startSection(index);
    }

    void startSection(int index)
    {
        m_wholeSection = index;
        m_digits = 0;
        this->setCurrentSectionIndex(index);
        this->setSelectedSection(this->sectionAt(index));
    }

    // A month shown as a name takes its number: "1" waits for a second digit, "0" too.
    void typeMonthDigit(int digit)
    {
        const int month = m_digits == 0 ? digit : m_monthTyped * 10 + digit;
        if (month > 12 || (m_digits > 0 && month == 0)) {
            refuse();
            return;
        }
        setRefused(false);
        m_monthTyped = month;
        ++m_digits;
        if (!m_separatorTyped)
            m_leadingDigits += QChar(u'0' + digit);
        if (month > 0) {
            const QDate date = this->date();
            // As the plain edit does with a typed month: the day keeps within the month.
            const int day = std::min(date.day(), QDate(date.year(), month, 1).daysInMonth());
            this->setDate(QDate(date.year(), month, day));
        }
        const bool complete = m_digits >= 2 || month > 1;
        if (complete && m_wholeSection + 1 < this->sectionCount())
            startSection(m_wholeSection + 1);
        else
            selectSectionKeepingCount(m_wholeSection);
    }

    void selectSectionKeepingCount(int index)
    {
        const int digits = m_digits;
        startSection(index);
        m_digits = digits;
    }

    // A time's first separator after digits typed from a section past the hours reads those
    // digits as the hours, the minutes and seconds as they were before; false where that does not
    // apply (a date, a time typed from the hours on, or after a separator or a letter).
    bool readDigitsAsHours()
    {
        const int hours = sectionIndexOf(QDateTimeEdit::HourSection);
        if (hours < 0 || m_startSection <= hours || m_separatorTyped || m_typedLetter || m_leadingDigits.isEmpty())
            return false;
        const bool twelve = sectionIndexOf(QDateTimeEdit::AmPmSection) >= 0;
        const int hour = m_leadingDigits.toInt();
        const bool fits = m_leadingDigits.size() <= 2
                          && (twelve ? hour >= 1 && hour <= 12 : hour <= 23);
        if (!fits) {
            refuse();
            return true;
        }
        const QTime was = m_startValue.time();
        const int hour24 = twelve ? hour % 12 + (was.hour() >= 12 ? 12 : 0) : hour;
        this->setTime(QTime(hour24, was.minute(), was.second(), was.msec()));
        setRefused(false);
        startSection(hours + 1);
        return true;
    }

    // A date's first separator after digits typed from a section past its first retypes those
    // digits from the first section on the value as it was ("25/12/2027" typed on the month or
    // the year is the 25th): a click lands on any section. Retyped as keys, so that a day the
    // month shown cannot have yet waits for the month as it does when typed from the start.
    bool retypeDateFromItsStart()
    {
        if (sectionIndexOf(QDateTimeEdit::HourSection) >= 0 || m_startSection <= 0 || m_separatorTyped
            || m_typedLetter || m_leadingDigits.isEmpty())
            return false;
        const QString digits = m_leadingDigits;
        this->setDateTime(m_startValue);
        startWhole(0);
        for (const QChar digit : digits) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + digit.digitValue(), Qt::NoModifier, QString(digit));
            keyPressEvent(&key);
        }
        return true;
    }

    void refuse()
    {
        setRefused(true);
        QApplication::beep();
    }

    void setRefused(bool refused)
    {
        if (refused == m_refused)
            return;
        m_refused = refused;
        QLineEdit *edit = this->lineEdit();
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, refused ? QColor(Qt::red) : this->palette().color(QPalette::Text));
        edit->setPalette(palette);
    }

    bool m_replaceSection = false; // the next digit replaces the section under the caret
    int m_wholeSection = -1;       // typing a whole value: the section taking digits, -1 when not
    int m_digits = 0;              // digits typed into that section
    int m_monthTyped = 0;          // the number typed so far into a month shown as a name
    int m_startSection = 0;        // where the whole value began
    QDateTime m_startValue;        // the value before it
    QString m_leadingDigits;       // the digits typed before its first separator
    bool m_separatorTyped = false;
    bool m_typedLetter = false;
    bool m_refused = false;
};
