#pragma once

#include "controls/sectionededit.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

class Clock;

// What a window asks of its typed date and time fields before it acts on their values, so that a
// key or button that saves (Return, OK, Apply) never saves a value other than the one typed.
class TypedInput
{
public:
    virtual ~TypedInput() = default;
    // Takes the text shown as the value. False when the text cannot be read: the field refuses it
    // (red, with a beep), keeps it as typed and keeps the focus.
    virtual bool takeTypedText() = 0;
    // True while the field shows a text it cannot read; its value is then not the one shown.
    virtual bool holdsUnreadableText() const = 0;

    // The typed field `focus` is in, if any.
    static TypedInput *holding(QWidget *focus)
    {
        for (QWidget *w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (auto *input = dynamic_cast<TypedInput *>(w))
                return input;
        }
        return nullptr;
    }
    // The one check before a window acts on its fields: the field holding the focus takes its
    // text, and no enabled field of `window` holds a text it refused. False when one does: that
    // field shows the refusal again and gets the focus (its page brought forward), so that every
    // further Return or OK is refused alike until the text is mended.
    static bool takeTypedTexts(QWidget *window);

    // For a button that acts on its window's fields (a dialog's OK, Export, Print): a click first
    // has the window's typed fields taken (takeTypedTexts), and a refused text refuses the
    // click, press and release, with the focus left in the field. A button that takes the
    // focus on a press has already made the field leave: a refusal on that leaving refuses the
    // click alike. Without this, the click acts on the value the field had before.
    static void guardClicks(QWidget *button, bool guarded = true);

    // The four-digit year a two-digit year names: the one from 80 years before `currentYear` to
    // 19 after it ("87" is 1987 and "27" is 2027 in 2026).
    static int wholeYear(int twoDigits, int currentYear);

protected:
    // Shows the refusal again (red); `beep` as a refusal of its own.
    virtual void showRefusalAgain(bool beep = false) = 0;
    // A field that refused its text as a mouse press took the focus away tells the guard; the
    // note holds for the press being delivered.
    static void noteRefusedOnPress(QWidget *field);
    // Shows `field` where a window's pages hide it and gives it the focus.
    static void bringForward(QWidget *field);
    // Today's year, from `clock` or the system's.
    static int currentYear(const Clock *clock);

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
// In a 12-hour time, a letter in the AM/PM section chooses the half of the day it begins (the
// locale's AM or PM text, or "a" and "p"); the letters after it go on in that text.
// A year of two digits where four are shown is read as the year it names (wholeYear) when the
// text is taken: on leaving, on Return or when a window acts on the field.
// A key the value cannot take is refused visibly: the field beeps and shows its text in red until
// the next accepted key; the value is never changed silently. A text that cannot be read when it
// is taken (a year of three digits, a section erased) stays as typed, in red, with the value it had
// before behind it: Return goes no further (a dialog's default button does not act), and a window
// that acts on its fields refuses while any of them holds such a text (TypedInput).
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

    // Where "today" comes from for a two-digit year; the system clock when not set.
    void setClock(const Clock *clock) { m_clock = clock; }

    bool takeTypedText() override
    {
        m_wholeSection = -1;
        m_replaceSection = false;
        completeShortYear();
        if (!this->hasAcceptableInput()) {
            refuse();
            return false;
        }
        this->interpretText();
        return true;
    }

    bool holdsUnreadableText() const override { return !this->hasAcceptableInput(); }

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
        if (selectionSpansSections()) {
            // Typed over whole: an unreadable text is replaced, read on the value behind it.
            if (holdsUnreadableText())
                showText(this->textFromDateTime(this->dateTime()), 0);
            startWhole(0);
        } else if (m_wholeSection < 0 && c.isLetterOrNumber() && (m_replaceSection || sectionSelected()))
            startWhole(this->currentSectionIndex());
        m_replaceSection = false;

        if (m_wholeSection >= 0) {
            if (!c.isLetterOrNumber()) {
                // A separator ends the section being typed; one right after a section filled itself
                // (or before any digit) has nothing to end.
                if (!readDigitsAsHours()) {
                    retypeDateFromItsStart();
                    if (m_digits > 0) {
                        if (m_wholeSection + 1 >= this->sectionCount()) {
                            refuse();
                        } else {
                            // A year ended at two digits is read before the plain edit, moving
                            // on, gives the old year back.
                            if (this->sectionAt(m_wholeSection) == QDateTimeEdit::YearSection && m_digits == 2)
                                completeShortYear();
                            startSection(m_wholeSection + 1);
                        }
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
        if (c.isLetter() && this->currentSection() == QDateTimeEdit::AmPmSection) {
            typeAmPmLetter(c);
            event->accept();
            return;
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
        const bool unreadable = keepingUnreadableText([&] { Base::focusInEvent(event); });
        m_wholeSection = -1;
        m_amPmTyped.clear();
        setRefused(unreadable);
        // The first section, as the plain edit selects it on a readable text.
        if (unreadable && event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) {
            this->setCurrentSectionIndex(0);
            this->setSelectedSection(this->sectionAt(0));
        }
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        completeShortYear();
        const bool unreadable = keepingUnreadableText([&] { Base::focusOutEvent(event); });
        m_wholeSection = -1;
        m_replaceSection = false;
        setRefused(false);
        if (unreadable) {
            refuse();
            if (event->reason() == Qt::MouseFocusReason)
                noteRefusedOnPress(this);
        }
    }

    // The plain edit writes its value over the text when shown again (a window's page).
    void showEvent(QShowEvent *event) override
    {
        keepingUnreadableText([&] { Base::showEvent(event); });
    }

    void showRefusalAgain(bool beep) override
    {
        if (beep)
            refuse();
        else
            setRefused(true);
    }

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
        m_amPmTyped.clear();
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

    // Runs `step` of the plain edit, which writes the value over an unreadable text, and puts the
    // text back as typed: the field shows what was typed until it is mended. True when it was
    // unreadable.
    template <class Step>
    bool keepingUnreadableText(Step step)
    {
        const bool unreadable = !this->hasAcceptableInput();
        const QString typed = this->lineEdit()->text();
        const int caret = this->lineEdit()->cursorPosition();
        step();
        if (unreadable && this->lineEdit()->text() != typed)
            showText(typed, caret);
        return unreadable;
    }

    // Shows `text` without the plain edit reading it: a caret moved to another section would have
    // it write the value over an unreadable text.
    void showText(const QString &text, int caret)
    {
        const QSignalBlocker blocker(this->lineEdit());
        this->lineEdit()->setText(text);
        this->lineEdit()->setCursorPosition(caret);
    }

    // Reads a two-digit year where the field shows four as the year it names, when that makes
    // the text readable; leaves any other text alone. The plain edit places the sections of a
    // text it cannot read unreliably: here each run of letters or digits is a section.
    void completeShortYear()
    {
        const int year = sectionIndexOf(QDateTimeEdit::YearSection);
        if (year < 0 || maxDigits(year) != 4 || this->hasAcceptableInput())
            return;
        QLineEdit *edit = this->lineEdit();
        const QString typed = edit->text();
        QList<std::pair<qsizetype, qsizetype>> runs; // where, how long
        for (qsizetype i = 0; i < typed.size();) {
            qsizetype end = i;
            while (end < typed.size() && typed.at(end).isLetterOrNumber())
                ++end;
            if (end > i)
                runs.append({i, end - i});
            i = std::max(end, i + 1);
        }
        if (runs.size() != this->sectionCount())
            return;
        const auto [at, size] = runs.at(year);
        if (size != 2 || !typed.at(at).isDigit() || !typed.at(at + 1).isDigit())
            return;
        QString whole = typed;
        whole.replace(at, 2, QString::number(wholeYear(typed.mid(at, 2).toInt(), currentYear(m_clock))));
        const int caret = edit->cursorPosition();
        edit->setText(whole);
        if (this->hasAcceptableInput())
            this->interpretText();
        else
            showText(typed, caret);
    }

    // A letter typed into the AM/PM section: the half of the day whose text it begins (with the
    // letters typed there before it), else "a" or "p"; a letter both texts begin with waits.
    void typeAmPmLetter(QChar c)
    {
        const QString am = this->locale().amText();
        const QString pm = this->locale().pmText();
        int half = -1; // 0 AM, 1 PM, 2 either
        for (const QString &typed : {m_amPmTyped + c, QString(c)}) {
            const bool a = am.startsWith(typed, Qt::CaseInsensitive);
            const bool p = pm.startsWith(typed, Qt::CaseInsensitive);
            if (a || p) {
                half = a && p ? 2 : (a ? 0 : 1);
                m_amPmTyped = typed;
                break;
            }
        }
        if (half < 0 && (c.toLower() == u'a' || c.toLower() == u'p')) {
            half = c.toLower() == u'a' ? 0 : 1;
            m_amPmTyped = QString(c);
        }
        // The other sections must hold a value to take the half of the day.
        if (half < 0 || !this->hasAcceptableInput()) {
            refuse();
            return;
        }
        setRefused(false);
        const int index = this->currentSectionIndex();
        if (half < 2) {
            const QTime t = this->time();
            this->setTime(QTime(t.hour() % 12 + (half == 1 ? 12 : 0), t.minute(), t.second(), t.msec()));
        }
        const QString typed = m_amPmTyped;
        selectSectionKeepingCount(index);
        m_amPmTyped = typed;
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
    QString m_amPmTyped;           // the letters typed into the AM/PM section
    const Clock *m_clock = nullptr;
};
