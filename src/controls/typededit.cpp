#include "controls/typededit.h"

#include "controls/paintedbutton.h"
#include "platform/clock.h"

#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>

namespace {
QPointer<QWidget> refusedOnPress;
} // namespace

// One filter for every guarded button. It sees a press before the button does, but after Qt has
// moved the focus to a button that takes it on a click.
class TypedClickGuard : public QObject
{
public:
    static TypedClickGuard *instance()
    {
        static auto *guard = new TypedClickGuard(qApp);
        return guard;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        auto *button = static_cast<QWidget *>(watched);
        if (type == QEvent::MouseButtonRelease) {
            // Some buttons act on any release over them: the release of a refused press goes too.
            if (m_refusedButton != button)
                return false;
            m_refusedButton = nullptr;
            return true;
        }
        m_refusedButton = nullptr;
        const auto *painted = qobject_cast<const PaintedButton *>(button);
        if (!(painted ? painted->isEnabled() : button->isEnabled()) || admits(button))
            return false;
        m_refusedButton = button;
        return true;
    }

private:
    using QObject::QObject;

    static bool admits(QWidget *button)
    {
        QWidget *window = button->window();
        QWidget *left = refusedOnPress;
        refusedOnPress = nullptr;
        if (left && left->window() == window) {
            TypedInput::bringForward(left);
            if (auto *input = dynamic_cast<TypedInput *>(left))
                input->showRefusalAgain();
            return false;
        }
        return TypedInput::takeTypedTexts(window);
    }

    QPointer<QWidget> m_refusedButton;
};

bool TypedInput::takeTypedTexts(QWidget *window)
{
    if (!window)
        return true;
    window = window->window();
    if (TypedInput *focused = holding(window->focusWidget()); focused && !focused->takeTypedText())
        return false;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        auto *input = dynamic_cast<TypedInput *>(widget);
        if (!input || widget->window() != window || !widget->isEnabled() || !input->holdsUnreadableText())
            continue;
        bringForward(widget);
        input->showRefusalAgain(true);
        return false;
    }
    return true;
}

void TypedInput::bringForward(QWidget *field)
{
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()); pages && pages->currentWidget() != w)
            pages->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
}

int TypedInput::wholeYear(int twoDigits, int currentYear)
{
    int year = currentYear - currentYear % 100 + twoDigits;
    if (year >= currentYear + 20)
        year -= 100;
    else if (year < currentYear - 80)
        year += 100;
    return year;
}

int TypedInput::currentYear(const Clock *clock)
{
    return (clock ? clock->today() : SystemClock().today()).date().year();
}

void TypedInput::guardClicks(QWidget *button, bool guarded)
{
    if (guarded)
        button->installEventFilter(TypedClickGuard::instance());
    else
        button->removeEventFilter(TypedClickGuard::instance());
}

void TypedInput::noteRefusedOnPress(QWidget *field)
{
    refusedOnPress = field;
    // Only the press that took the focus away: anything after it finds the note gone.
    QTimer::singleShot(0, field, [] { refusedOnPress = nullptr; });
}
