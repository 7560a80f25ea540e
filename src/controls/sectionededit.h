#pragma once

#include <QDateTimeEdit>
#include <QKeyEvent>

#include <algorithm>

// True for a modifier key pressed on its own (Shift before ":"): part of typing, not a key of its own.
inline bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock: return true;
    default: return false;
    }
}

// A date or time edit that is one stop of its window's Tab order. The plain edit takes Tab and
// Shift+Tab to walk its own sections, so a keyboard user lands in the month or the minutes
// without meaning to; here Tab and Shift+Tab leave, and the sections are walked with Left and
// Right (Ctrl too), Home and End, which never leave the field.
template <class Edit>
class SectionedEdit : public Edit
{
public:
    using Edit::Edit;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                // The window's step, not QDateTimeEdit's: that one walks the sections first.
                this->QWidget::focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
                event->accept();
                return true;
            }
        }
        return Edit::event(event);
    }

    // The plain edit comes here for Ctrl+Left/Right, and from its last section on out of the field.
    bool focusNextPrevChild(bool next) override
    {
        stepSection(next ? 1 : -1);
        return true;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (isModifierKey(event->key())) {
            Edit::keyPressEvent(event);
            return;
        }
        const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier);
        if (mods == Qt::NoModifier) {
            // Home and End go to the first and last section: the plain edit puts the cursor inside a
            // whole section there, and a date typed after it lands in the middle of the text.
            int delta = 0;
            switch (event->key()) {
            case Qt::Key_Left: delta = -1; break;
            case Qt::Key_Right: delta = 1; break;
            case Qt::Key_Home: delta = -this->sectionCount(); break;
            case Qt::Key_End: delta = this->sectionCount(); break;
            default: break;
            }
            if (delta != 0) {
                stepSection(delta);
                event->accept();
                return;
            }
        }
        Edit::keyPressEvent(event);
    }

    void focusInEvent(QFocusEvent *event) override
    {
        Edit::focusInEvent(event);
        // The plain edit starts Shift+Tab at the last section, to walk back through them; the
        // field starts at its first section however the keyboard reaches it.
        if (event->reason() == Qt::BacktabFocusReason)
            stepSection(-this->sectionCount());
    }

    // Selects the section `delta` steps away, staying within the field.
    void stepSection(int delta)
    {
        const int index = std::clamp(this->currentSectionIndex() + delta, 0, this->sectionCount() - 1);
        this->setCurrentSectionIndex(index);
        this->setSelectedSection(this->sectionAt(index));
    }
};
