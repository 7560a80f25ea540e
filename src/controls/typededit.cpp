/*
 * Makes a button's click wait until the typed texts of its window have been read. A left press on
 * a guarded button reaches the filter, which asks the window's fields to take their text; the
 * first refusal swallows the press and its release. If moving the focus has already caused the
 * refusal, a short-lived note carries it to the filter, so the field is not asked twice. The
 * remaining functions word the refusal, place it in one shared label per window and bring the
 * refused field into view.
 */
#include "controls/typededit.h"

#include "controls/paintedbutton.h"
#include "platform/clock.h"
#include "shell/texts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QVariant>

#include <algorithm>

namespace {
// The field that refused its text while a press was moving the focus, or null. A QPointer turns
// null by itself if the field is deleted before the filter looks.
QPointer<QWidget> refusedOnPress;
} // namespace

// One filter for every guarded button. It sees a press before the button does, but after Qt has
// moved the focus to a button that takes it on a click.
class TypedClickGuard : public QObject
{
public:
    // Installing and removing must name the same object, so one filter is shared. It is created on
    // first use as a child of qApp, which therefore has to exist by then.
    static TypedClickGuard *instance()
    {
        static auto *guard = new TypedClickGuard(qApp);
        return guard;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        // Qt sends a double-click event in place of the second press, so leaving it out would let
        // a quick second click pass unread.
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick
            && type != QEvent::MouseButtonRelease)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        // The cast holds because guardClicks() installs the filter on widgets alone.
        auto *button = static_cast<QWidget *>(watched);
        if (type == QEvent::MouseButtonRelease) {
            // Some buttons act on any release over them: the release of a refused press goes too.
            if (m_refusedButton != button)
                return false;
            m_refusedButton = nullptr;
            return true;
        }
        // A new press drops the mark of an earlier refused one whose release did not arrive here;
        // otherwise the release of an admitted press could be swallowed.
        m_refusedButton = nullptr;
        const auto *painted = qobject_cast<const PaintedButton *>(button);
        // QWidget::isEnabled() is not virtual, so the pointer's type decides which isEnabled()
        // runs. The enabled test stands before admits(), which takes texts and moves the focus and
        // must not run for a disabled button.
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
        // Cleared as soon as it is read, so that one refusal blocks one press.
        refusedOnPress = nullptr;
        // A refusal noted in another window does not hold this button back; its own window's
        // fields are read instead.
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

// Asks the fields of the top-level window to take their texts and stops at the first refusal,
// bringing that field forward. Fields before it have already taken theirs; those after it are not
// asked. A null window has nothing to take and gives true.
bool TypedInput::takeTypedTexts(QWidget *window)
{
    if (!window)
        return true;
    window = window->window();
    QList<QWidget *> fields;
    // The focused field goes first, so that of several refusals the user meets the one being typed
    // in. A null result adds nothing.
    if (auto *focused = dynamic_cast<QWidget *>(holding(window->focusWidget())))
        fields.append(focused);
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // The search also goes down into child windows such as dialogs; comparing windows keeps
        // their fields out, and the contains test keeps the focused field from being asked twice.
        if (dynamic_cast<TypedInput *>(widget) && widget->window() == window && !fields.contains(widget))
            fields.append(widget);
    }
    for (QWidget *widget : fields) {
        auto *input = dynamic_cast<TypedInput *>(widget);
        // A field switched off is not read by its window: its text counts only where it is taken.
        if (!widget->isEnabled() && input->holdsUnreadableText())
            continue;
        if (!input->takeTypedText()) {
            bringForward(widget);
            return false;
        }
    }
    return true;
}

// Takes nothing and changes nothing, so it can be asked at any time. A null window holds no texts,
// hence false here where takeTypedTexts() gives true.
bool TypedInput::holdsTypedTexts(QWidget *window)
{
    if (!window)
        return false;
    window = window->window();
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    return std::any_of(widgets.begin(), widgets.end(), [window](QWidget *widget) {
        const auto *input = dynamic_cast<const TypedInput *>(widget);
        return input && widget->window() == window && input->holdsTypedText();
    });
}

namespace {
const char ReasonName[] = "typedRefusalReason";

// Finds the window's reason label by its object name, and creates it if make is set. Hiding passes
// false, so it does not create a label merely to hide it.
QLabel *reasonLabel(QWidget *field, bool make)
{
    QWidget *window = field->window();
    auto *label = window->findChild<QLabel *>(QLatin1String(ReasonName), Qt::FindDirectChildrenOnly);
    if (!label && make) {
        label = new QLabel(window);
        label->setObjectName(QLatin1String(ReasonName));
        label->setFrameShape(QFrame::Box);
        label->setAutoFillBackground(true);
        label->setBackgroundRole(QPalette::ToolTipBase);
        label->setForegroundRole(QPalette::ToolTipText);
        label->setMargin(2);
        // The label lies over other widgets, so clicks have to pass through to them.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    return label;
}
} // namespace

void TypedInput::showReason(QWidget *field, const QString &reason)
{
    if (field->isWindow() || reason.isEmpty())
        return;
    QLabel *label = reasonLabel(field, true);
    label->setText(reason);
    // The label is shared by the window's fields; this records whose reason it shows, and
    // hideReason() checks it.
    label->setProperty("field", QVariant::fromValue(static_cast<QObject *>(field)));
    // The placement below uses the label's width and height, so it must be fitted to the new text
    // first.
    label->adjustSize();
    QWidget *window = field->window();
    const QPoint at = field->mapTo(window, QPoint(0, field->height()));
    int y = at.y() + 1;
    // Goes above the field when there is no room below. In a 300-pixel window, a field at y 270
    // with height 24 would put a 20-pixel label at 295, so it goes to 270 - 20 - 1 = 249.
    if (y + label->height() > window->height())
        y = field->mapTo(window, QPoint(0, 0)).y() - label->height() - 1;
    // The inner max keeps the upper bound at 0 or more when the label is wider than the window;
    // std::clamp needs its bounds in order.
    const int x = std::clamp(at.x(), 0, std::max(0, window->width() - label->width()));
    label->move(x, std::max(0, y));
    // For a field on a hidden page the text is prepared but not shown.
    label->setVisible(field->isVisible());
    label->raise();
    label->setAccessibleName(reason);
}

namespace {
// A month's name in the language of the reason around it (English until a language file names
// it), not the locale's: the locale reads the typed text, the language writes the sentence.
QString monthNameText(int month)
{
    switch (month) {
    case 1: return uiText("January", "January");
    case 2: return uiText("February", "February");
    case 3: return uiText("March", "March");
    case 4: return uiText("April", "April");
    case 5: return uiText("May", "May");
    case 6: return uiText("June", "June");
    case 7: return uiText("July", "July");
    case 8: return uiText("August", "August");
    case 9: return uiText("September", "September");
    case 10: return uiText("October", "October");
    case 11: return uiText("November", "November");
    case 12: return uiText("December", "December");
    default: return {};
    }
}
} // namespace

// Turns a refusal into the sentence shown to the user. No refusal gives an empty text, which
// showReason() ignores, so a caller may pass the result straight on.
QString TypedInput::reasonText(const TypedReading &r)
{
    switch (r.refusal) {
    case TypedRefusal::None: return {};
    case TypedRefusal::DateShape:
        return fillPlaceholders(uiText("Typed date shape", "Type a date like <%v1>"), {{QStringLiteral("<%v1>"), r.like}});
    case TypedRefusal::TimeShape:
        return fillPlaceholders(uiText("Typed time shape", "Type a time like <%v1>"), {{QStringLiteral("<%v1>"), r.like}});
    case TypedRefusal::YearDigits: return uiText("Typed year digits", "Type the year with two or four digits");
    case TypedRefusal::MonthRange: return uiText("Typed month range", "Months go from 1 to 12");
    case TypedRefusal::DayZero: return uiText("Typed day zero", "Days begin at 1");
    case TypedRefusal::DaysInMonth: {
        // February's days depend on the year: it is named too.
        const QString month = r.month == 2 ? monthNameText(2) + QLatin1Char(' ') + QString::number(r.year)
                                           : monthNameText(r.month);
        // April with 30 days reads "April has 30 days"; February 2023 reads "February 2023 has 28
        // days" in the English wording.
        return fillPlaceholders(uiText("Typed days in month", "<%v1> has <%v2> days"),
                                {{QStringLiteral("<%v1>"), month}, {QStringLiteral("<%v2>"), QString::number(r.days)}});
    }
    case TypedRefusal::HourRange: return uiText("Typed hour range", "Hours go to 23");
    case TypedRefusal::HourRange12: return uiText("Typed hour range AM PM", "Hours go from 1 to 12 with AM or PM");
    case TypedRefusal::MinuteRange: return uiText("Typed minute range", "Minutes go to 59");
    case TypedRefusal::SecondRange: return uiText("Typed second range", "Seconds go to 59");
    case TypedRefusal::OutOfRange:
        return fillPlaceholders(uiText("Typed value range", "The field takes <%v1> to <%v2>"),
                                {{QStringLiteral("<%v1>"), r.from}, {QStringLiteral("<%v2>"), r.to}});
    }
    return {};
}

void TypedInput::hideReason(QWidget *field)
{
    QLabel *label = reasonLabel(field, false);
    // If another field has taken over the label since, it stays: hiding belongs to the field whose
    // reason is showing.
    if (label && label->property("field").value<QObject *>() == field)
        label->hide();
}

void TypedInput::bringForward(QWidget *field)
{
    // Climbs to the window and turns each stacked widget on the way to the page holding the field,
    // nested ones included. The focus comes last, because a field on a hidden page cannot receive
    // it yet.
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) {
        if (auto *pages = qobject_cast<QStackedWidget *>(w->parentWidget()); pages && pages->currentWidget() != w)
            pages->setCurrentWidget(w);
    }
    field->setFocus(Qt::OtherFocusReason);
}

int TypedInput::currentYear(const Clock *clock)
{
    // Without a clock from the caller the system's date counts.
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
