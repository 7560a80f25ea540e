#include "controls/radiofield.h"

#include <QEvent>
#include <QPointer>
#include <QRadioButton>
#include <QShortcutEvent>

namespace {

class RadioLead final : public QObject
{
public:
    RadioLead(QRadioButton *radio, QWidget *field) : QObject(radio), m_radio(radio), m_field(field)
    {
        radio->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The only shortcut a radio button holds is its access letter; an ambiguous one steps
        // through the controls sharing the letter, as Qt does.
        if (watched != m_radio || event->type() != QEvent::Shortcut || !m_radio->isEnabled()
            || static_cast<QShortcutEvent *>(event)->isAmbiguous())
            return false;
        // Checked at once (the plain radio checks it a moment later), so the field is enabled
        // before it is given the keyboard.
        m_radio->click();
        if (m_field && m_field->isEnabled() && m_field->isVisible())
            m_field->setFocus(Qt::ShortcutFocusReason);
        else
            m_radio->setFocus(Qt::ShortcutFocusReason);
        return true;
    }

private:
    QRadioButton *m_radio;
    QPointer<QWidget> m_field;
};

} // namespace

void leadRadioToField(QRadioButton *radio, QWidget *field) { new RadioLead(radio, field); }
