#pragma once

#include "controls/core/typedreading.h"
#include "controls/focusleaving.h"
#include "controls/sectionededit.h"

#include <QApplication>
#include <QColor>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

class Clock;

// What a window asks of its typed date and time fields before it acts on their values, so that a
// key or button that saves (Return, OK, Apply) never saves a value other than the one typed.
class TypedInput
{
public:
    virtual ~TypedInput() = default;
    // Reads the text typed into the field whole and takes the value it names. False when it names
    // none: the field refuses it (red, with its reason and a beep) and keeps it as typed.
    virtual bool takeTypedText() = 0;
    // True while the field shows a text typed and not yet taken: its value is not the one shown.
    virtual bool holdsTypedText() const = 0;
    // True while the field shows a typed text that names no value it can take.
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
    // The one check before a window acts on its fields, whatever path reads them: every field of
    // `window` (the one holding the focus first, then the others, enabled or not) takes its typed
    // text. False when one refuses: that field gets the focus (its page brought forward), so that
    // every further Return or OK is refused alike until the text is mended. A switched-off field
    // whose text names no value is passed over: its window does not read it.
    static bool takeTypedTexts(QWidget *window);
    // True when a field of `window` holds a typed text not yet taken.
    static bool holdsTypedTexts(QWidget *window);

    // For a button that acts on its window's fields (a dialog's OK, Export, Print): a click first
    // has the window's typed fields taken (takeTypedTexts), and a refused text refuses the
    // click, press and release, with the focus left in the field. A button that takes the
    // focus on a press has already made the field leave: a refusal on that leaving refuses the
    // click alike. Without this, the click acts on the value the field had before.
    static void guardClicks(QWidget *button, bool guarded = true);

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
    // Shows why `field` refused its text, under it (above where the window ends), until hidden.
    static void showReason(QWidget *field, const QString &reason);
    static void hideReason(QWidget *field);
    // The reason for a refusal as the field shows it, in the loaded language.
    static QString reasonText(const TypedReading &reading);

    friend class TypedClickGuard;
};

// A date or time edit that reads a typed date or time whole. While typing, the text is the user's,
// as in a line edit: keys are not judged against the value shown, and the edit does not read the
// text section by section. The text is read once, when it is taken (TypedInput: on leaving, on
// Return, when a window acts on the field), by readTypedText; a text naming a real date or time
// is taken as exactly that, one that names none is refused with its reason and stays as typed,
// the value before behind it. A window switch or a popup leaves the text waiting, as typed.
// With the value's own text shown, Left, Right, Home and End walk the sections (SectionedEdit),
// and Up, Down and the calendar step or set the value per section; keyboard focus and the click
// that brings it select the whole text, so that a date typed then replaces it.
template <class Edit>
class TypedEdit : public SectionedEdit<Edit>, public TypedInput
{
public:
    explicit TypedEdit(QWidget *parent = nullptr) : SectionedEdit<Edit>(parent)
    {
        // Clicks into the text reach the line edit, not the spin box.
        this->lineEdit()->installEventFilter(this);
        // A value set from elsewhere (the calendar, the window) replaces a refused text.
        QObject::connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
            if (!holdsTypedText())
                setRefused(false);
        });
    }

    ~TypedEdit() override
    {
        // A reason shown goes with its field; a window being destroyed has hidden it already.
        if (m_refused && this->isVisible())
            hideReason(this);
    }

    // True while the field shows a refusal (red, with its reason).
    bool showsRefusal() const { return m_refused; }
    // Why the text shown was refused; empty when it was not.
    QString refusalReason() const { return m_refused ? m_reason : QString(); }

    // Where "today" comes from for a two-digit year; the system clock when not set.
    void setClock(const Clock *clock) { m_clock = clock; }

    // Shows `text` as if typed (a value from elsewhere the field cannot hold), refused with its
    // reason, so that it is never stored as another value.
    void showUntakenText(const QString &text)
    {
        showText(text, 0);
        if (const TypedReading r = readingOf(text); !r.ok())
            setRefused(true, reasonText(r));
    }

    bool holdsTypedText() const override { return this->lineEdit()->text() != this->textFromDateTime(this->dateTime()); }
    bool holdsUnreadableText() const override { return holdsTypedText() && !readingOf(this->lineEdit()->text()).ok(); }

    bool takeTypedText() override
    {
        if (!holdsTypedText()) {
            setRefused(false);
            return true;
        }
        const TypedReading r = readingOf(this->lineEdit()->text());
        if (!r.ok()) {
            refuse(reasonText(r));
            return false;
        }
        setRefused(false);
        QLineEdit *line = this->lineEdit();
        const QString typed = line->text();
        const int caret = line->cursorPosition();
        const int anchor = !line->hasSelectedText() ? caret
            : caret == line->selectionStart()       ? caret + line->selectionLength()
                                                    : line->selectionStart();
        // Writes the value's own text over the typed one, also when the value is the same.
        this->setDateTime(r.applied(this->dateTime()));
        keepPlaces(typed, anchor, caret);
        return true;
    }

protected:
    using Base = SectionedEdit<Edit>;

    QValidator::State validate(QString &text, int &) const override
    {
        return readingOf(text).ok() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    // The text stays as typed: nothing is fixed up into another value.
    void fixup(QString &) const override {}
    QDateTime dateTimeFromText(const QString &text) const override
    {
        return readingOf(text).applied(this->dateTime());
    }

    void stepBy(int steps) override
    {
        // The arrows step the value the text names.
        if (!takeTypedTextToStep())
            return;
        Base::stepBy(steps);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            // Tab leaves only with a text taken: a refused one keeps the focus.
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !takeTypedText()) {
                event->accept();
                return true;
            }
        }
        return Base::event(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == this->lineEdit()) {
            const QEvent::Type type = event->type();
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick
                || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
                if (type == QEvent::MouseButtonPress && std::exchange(m_selectOnPress, false)) {
                    // The click that brought the focus selects the whole text; its drag selects nothing.
                    selectWholeText();
                    m_pressSwallowed = true;
                    return true;
                }
                if (m_pressSwallowed) {
                    if (type == QEvent::MouseButtonRelease)
                        m_pressSwallowed = false;
                    if (type != QEvent::MouseButtonDblClick)
                        return true;
                    m_pressSwallowed = false;
                }
                if (holdsTypedText()) {
                    editText(event);
                    return true;
                }
            }
        }
        return Base::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        m_selectOnPress = false;
        const int key = event->key();
        if (isModifierKey(key) || key == Qt::Key_Escape) {
            Base::keyPressEvent(event);
            return;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!takeTypedText()) {
                event->accept();
                return;
            }
            Base::keyPressEvent(event);
            return;
        }
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool walk = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Home || key == Qt::Key_End;
        const bool step = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (step && !takeTypedTextToStep()) {
            event->accept();
            return;
        }
        if (step || (walk && !shift && !holdsTypedText())) {
            Base::keyPressEvent(event);
            return;
        }
        // Every other key edits the text as a line edit does.
        editText(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        const Qt::FocusReason reason = event->reason();
        if (holdsTypedText())
            keepingText([&] { Base::focusInEvent(event); });
        else
            Base::focusInEvent(event);
        m_selectOnPress = reason == Qt::MouseFocusReason;
        m_pressSwallowed = false;
        // Coming back with the window keeps the selection it had: only a first focus selects.
        const bool back = reason == Qt::ActiveWindowFocusReason && std::exchange(m_hadFocus, true);
        m_hadFocus = true;
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && !back)
            selectWholeText();
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        m_selectOnPress = false;
        const Qt::FocusReason reason = event->reason();
        if (!holdsTypedText()) {
            Base::focusOutEvent(event);
            return;
        }
        // Another window or a popup (a menu, the calendar) comes and goes, or the field or its
        // window is being destroyed: the text waits, and no refusal is made in a window part way
        // through its teardown.
        if (!leavesForAnotherControl(event)) {
            keepingText([&] { Base::focusOutEvent(event); });
            return;
        }
        if (takeTypedText()) {
            Base::focusOutEvent(event);
            return;
        }
        keepingText([&] { Base::focusOutEvent(event); });
        if (reason == Qt::MouseFocusReason)
            noteRefusedOnPress(this);
    }

    // The plain edit writes its value over the text when shown again (a window's page).
    void showEvent(QShowEvent *event) override
    {
        if (holdsTypedText())
            keepingText([&] { Base::showEvent(event); });
        else
            Base::showEvent(event);
        if (m_refused)
            showReason(this, m_reason);
    }

    void hideEvent(QHideEvent *event) override
    {
        if (m_refused)
            hideReason(this);
        Base::hideEvent(event);
    }

    void showRefusalAgain(bool beep) override
    {
        const TypedReading r = readingOf(this->lineEdit()->text());
        setRefused(true, r.ok() ? m_reason : reasonText(r));
        if (beep)
            QApplication::beep();
    }

private:
    TypedReading readingOf(const QString &text) const
    {
        return readTypedText({this->locale(), this->displayFormat(), this->dateTime(), currentYear(m_clock),
                              this->minimumDateTime(), this->maximumDateTime()},
                             text);
    }

    // Takes a typed text before a step: the part the caret was in is the part stepped.
    bool takeTypedTextToStep() { return !holdsTypedText() || takeTypedText(); }

    // Where a position lies in a text by its parts (runs of letters and digits, which come in the
    // order of the field's sections).
    struct PartPlace
    {
        int part = 0;
        int offset = 0;
        bool partEnd = false;
        bool textEnd = false;
    };
    static QList<std::pair<int, int>> partsOf(const QString &text)
    {
        QList<std::pair<int, int>> parts; // start, end
        for (int i = 0; i < text.size(); ++i) {
            if (!text.at(i).isLetterOrNumber())
                continue;
            const int start = i;
            while (i < text.size() && text.at(i).isLetterOrNumber())
                ++i;
            parts.append({start, i});
        }
        return parts;
    }
    static PartPlace placeIn(const QString &text, int position)
    {
        PartPlace place;
        place.textEnd = position >= text.size();
        const auto parts = partsOf(text);
        for (int i = 0; i < parts.size() && parts.at(i).first <= position; ++i) {
            place.part = i;
            place.offset = std::min(position, parts.at(i).second) - parts.at(i).first;
            place.partEnd = position >= parts.at(i).second;
        }
        return place;
    }
    static int positionIn(const QString &text, const PartPlace &place)
    {
        const auto parts = partsOf(text);
        if (place.textEnd || parts.isEmpty())
            return place.textEnd ? int(text.size()) : 0;
        const auto [start, end] = parts.at(std::min(place.part, int(parts.size()) - 1));
        return place.partEnd ? end : std::min(start + place.offset, end);
    }

    // After a take wrote the value's text over `typed`, keeps the caret (and selection) where the
    // user left them: in the same part at the same place in it, at its end if it was at the end;
    // that part is the field's current section, for the arrows and Return. Digits without
    // separators name no part: the section stays the field's own.
    void keepPlaces(const QString &typed, int anchor, int caret)
    {
        const PartPlace caretPlace = placeIn(typed, caret);
        if (partsOf(typed).size() > 1)
            this->setCurrentSectionIndex(std::min(caretPlace.part, this->sectionCount() - 1));
        QLineEdit *line = this->lineEdit();
        const QString written = line->text();
        const int from = positionIn(written, placeIn(typed, anchor));
        const int to = positionIn(written, caretPlace);
        const QSignalBlocker blocker(line);
        if (from == to)
            line->setCursorPosition(to);
        else
            line->setSelection(from, to - from);
    }

    // Hands `event` to the line edit without the plain edit seeing the text change: it would read
    // the text section by section and write its value over it.
    void editText(QEvent *event)
    {
        QLineEdit *line = this->lineEdit();
        const QString before = line->text();
        {
            const QSignalBlocker blocker(line);
            static_cast<QObject *>(line)->event(event);
        }
        if (line->text() != before)
            setRefused(false);
    }

    void selectWholeText()
    {
        const QSignalBlocker blocker(this->lineEdit());
        this->lineEdit()->selectAll();
    }

    // Runs `step` of the plain edit, which writes the value over a typed text, and puts the text
    // back as typed, with its caret and selection.
    template <class Step>
    void keepingText(Step step)
    {
        QLineEdit *line = this->lineEdit();
        const QString typed = line->text();
        const int caret = line->cursorPosition();
        const int selectionStart = line->selectionStart();
        const int selectionLength = line->selectionLength();
        step();
        const QSignalBlocker blocker(line);
        if (line->text() != typed)
            line->setText(typed);
        if (selectionStart >= 0)
            line->setSelection(selectionStart, selectionLength);
        else
            line->setCursorPosition(caret);
    }

    // Shows `text` without the plain edit reading it.
    void showText(const QString &text, int caret)
    {
        const QSignalBlocker blocker(this->lineEdit());
        this->lineEdit()->setText(text);
        this->lineEdit()->setCursorPosition(caret);
    }

    void refuse(const QString &reason)
    {
        setRefused(true, reason);
        QApplication::beep();
    }

    void setRefused(bool refused, const QString &reason = QString())
    {
        if (refused) {
            m_reason = reason;
            showReason(this, reason);
        } else if (m_refused) {
            hideReason(this);
        }
        if (refused == m_refused)
            return;
        m_refused = refused;
        QLineEdit *edit = this->lineEdit();
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, refused ? QColor(Qt::red) : this->palette().color(QPalette::Text));
        edit->setPalette(palette);
    }

    bool m_refused = false;
    QString m_reason;
    bool m_hadFocus = false;
    bool m_selectOnPress = false;  // the next press on the text came with the focus
    bool m_pressSwallowed = false; // that press selected the whole text: its drag selects nothing
    const Clock *m_clock = nullptr;
};
