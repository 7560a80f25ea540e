#include "workspace/ui/addressdetailsfit.h"

#include "workspace/addressdetailsdocument.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>

namespace {

// The width the text has with the scroll bar shown, whether it shows or not: refitting changes
// the text's height, and a width that followed the scroll bar could make it come and go forever.
qreal textWidth(const QTextEdit *view)
{
    qreal width = view->width() - 2 * view->frameWidth();
    if (view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        width -= view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar());
    return width;
}

class Fit final : public QObject
{
public:
    explicit Fit(QTextEdit *view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("addressDetailsFit"));
        view->installEventFilter(this);
    }
    void apply() { AddressDetailsDocument::fitColumns(m_view->document(), textWidth(m_view)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view && event->type() == QEvent::Resize)
            apply();
        return false;
    }

private:
    QTextEdit *m_view;
};

} // namespace

void keepAddressDetailsFitted(QTextEdit *view)
{
    auto *fit = view->findChild<Fit *>(QStringLiteral("addressDetailsFit"), Qt::FindDirectChildrenOnly);
    if (!fit)
        fit = new Fit(view);
    fit->apply();
}
