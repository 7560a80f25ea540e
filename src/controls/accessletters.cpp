#include "controls/accessletters.h"

#include "controls/paintedbutton.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QSet>

namespace {

QString captionOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    if (const auto *button = qobject_cast<const PaintedButton *>(widget))
        return button->caption();
    return {};
}

void setCaptionOf(QWidget *widget, const QString &caption)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(caption);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(caption);
    else if (auto *button = qobject_cast<PaintedButton *>(widget))
        button->setCaption(caption);
}

// The caption's text without its mark ("&&" is a literal "&"), and the index in that text of
// the marked character (-1: none).
QString unmarked(const QString &caption, int *marked)
{
    QString text;
    *marked = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption.at(i) != QLatin1Char('&') && *marked < 0)
                *marked = int(text.size());
        }
        text += caption.at(i);
    }
    return text;
}

QString withMark(const QString &text, int index)
{
    QString caption;
    for (int i = 0; i < text.size(); ++i) {
        if (i == index)
            caption += QLatin1Char('&');
        else if (text.at(i) == QLatin1Char('&'))
            caption += QLatin1Char('&');
        caption += text.at(i);
    }
    return caption;
}

} // namespace

void assignAccessLetters(const QList<QWidget *> &captioned)
{
    QSet<QChar> used;
    const auto isFree = [&used](QChar c) { return c.isLetterOrNumber() && !used.contains(c.toCaseFolded()); };
    for (QWidget *widget : captioned) {
        int marked = -1;
        const QString text = unmarked(captionOf(widget), &marked);
        if (marked >= 0 && (marked >= text.size() || !isFree(text.at(marked))))
            marked = -1;
        // A word's first letter reads best; any free one will do.
        for (int i = 0; i < text.size() && marked < 0; ++i) {
            if (isFree(text.at(i)) && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
                marked = i;
        }
        for (int i = 0; i < text.size() && marked < 0; ++i) {
            if (isFree(text.at(i)))
                marked = i;
        }
        if (marked >= 0)
            used.insert(text.at(marked).toCaseFolded());
        setCaptionOf(widget, withMark(text, marked));
    }
}
