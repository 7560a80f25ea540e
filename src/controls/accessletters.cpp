/*
 * Picks a distinct access letter for the captions of a group and writes it back as an "&" mark.
 * The work is done on plain strings in withAccessLetters(): unmarked() strips a caption, a free
 * letter is chosen, withMark() puts the mark in. The two assignAccessLetters() functions wrap this
 * for widgets and for menu items, reading the captions first and writing them back by the same
 * index. keepAccessLetters() repeats the menu version at each show through an event filter.
 */
#include "controls/accessletters.h"

#include "controls/paintedbutton.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSet>

namespace {

// A widget of another kind gives an empty caption, which gets no letter. The kinds here must match
// those in setCaptionOf(), or a letter would be reserved and then not shown.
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
        // "Sa&ve && Quit" becomes "Save & Quit" with the mark at 2. Only the first mark is
        // recorded, later ones are just dropped, and a lone "&" at the very end stays as text.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption.at(i) != QLatin1Char('&') && *marked < 0)
                *marked = int(text.size());
        }
        text += caption.at(i);
    }
    return text;
}

// The inverse of unmarked(): literal ampersands are doubled again, so "Save & Quit" with index 2
// gives "Sa&ve && Quit". An index of -1 matches no position and adds no mark.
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

QStringList withAccessLetters(const QStringList &captions)
{
    QSet<QChar> used;
    // Letters are compared case-folded, because Alt with "s" and Alt with "S" are the same key.
    const auto isFree = [&used](QChar c) { return c.isLetterOrNumber() && !used.contains(c.toCaseFolded()); };
    QStringList marked;
    for (const QString &caption : captions) {
        int mark = -1;
        const QString text = unmarked(caption, &mark);
        // A mark already in the caption is given up when its letter is taken or is no letter or
        // digit; the searches below then run as if it had none.
        if (mark >= 0 && (mark >= text.size() || !isFree(text.at(mark))))
            mark = -1;
        // A word's first letter reads best; any free one will do.
        for (int i = 0; i < text.size() && mark < 0; ++i) {
            if (isFree(text.at(i)) && (i == 0 || !text.at(i - 1).isLetterOrNumber()))
                mark = i;
        }
        // Reached without a mark only when no word start was free. After "Save" has taken "s",
        // "Send" falls through to here and becomes "S&end".
        for (int i = 0; i < text.size() && mark < 0; ++i) {
            if (isFree(text.at(i)))
                mark = i;
        }
        if (mark >= 0)
            used.insert(text.at(mark).toCaseFolded());
        marked.append(withMark(text, mark));
    }
    return marked;
}

void assignAccessLetters(const QList<QWidget *> &captioned)
{
    QStringList captions;
    for (const QWidget *widget : captioned)
        captions.append(captionOf(widget));
    const QStringList marked = withAccessLetters(captions);
    for (qsizetype i = 0; i < captioned.size(); ++i)
        setCaptionOf(captioned.at(i), marked.at(i));
}

void assignAccessLetters(QMenu *menu)
{
    QList<QAction *> items;
    QStringList captions;
    for (QAction *action : menu->actions()) {
        // Skipped actions go into neither list, which keeps `items` and `captions` parallel for
        // the loop that writes back.
        if (action->isSeparator() || !action->isVisible())
            continue;
        // A shortcut shown after a tab is no part of the caption.
        const QString text = action->text();
        items.append(action);
        // Without a tab indexOf() gives -1, and left(-1) returns the whole text.
        captions.append(text.left(text.indexOf(QLatin1Char('\t'))));
    }
    const QStringList marked = withAccessLetters(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString text = items.at(i)->text();
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        // The part from the tab on is put back unchanged: "Open\tCtrl+O" becomes "&Open\tCtrl+O".
        const QString caption = tab < 0 ? marked.at(i) : marked.at(i) + text.mid(tab);
        if (caption != text)
            items.at(i)->setText(caption);
    }
}

namespace {

// Owned by the menu it watches, so it lives exactly as long and needs no other owner. It filters
// that one menu only, which is what makes the cast in eventFilter() valid.
class MenuLetters final : public QObject
{
public:
    explicit MenuLetters(QMenu *menu) : QObject(menu) { menu->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            assignAccessLetters(static_cast<QMenu *>(watched));
        // False lets the menu handle its show event as usual.
        return false;
    }
};

} // namespace

void keepAccessLetters(QMenu *menu) { new MenuLetters(menu); }
