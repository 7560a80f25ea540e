#include "controls/typededit.h"

#include "controls/paintedbutton.h"

#include <QMouseEvent>
#include <QPointer>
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
            left->setFocus(Qt::OtherFocusReason);
            if (auto *input = dynamic_cast<TypedInput *>(left))
                input->showRefusalAgain();
            return false;
        }
        return TypedInput::takeFocusedText(window->focusWidget());
    }

    QPointer<QWidget> m_refusedButton;
};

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
