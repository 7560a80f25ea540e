#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Turns a read-only line edit into the hot-key capture field: each key pressed in it sets the
// text of the key (see hotKeyTextOnKeyPress), a bare "Ctrl+Alt+" is cleared on release. The key
// still reaches the window afterwards (F1 also opens help there). The keys that move the focus or
// answer the dialog (Tab, Backtab, Return, Enter, Escape) pass through untouched, and a modifier
// held while the focus leaves (Shift+Tab, Alt+Tab) gives the text back it had before.
class HotKeyCapture : public QObject
{
    Q_OBJECT
public:
    explicit HotKeyCapture(QLineEdit *field);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveBackHeldText();

    QLineEdit *m_field;
    // The text before the modifier keys now held turned it into the bare "Ctrl+Alt+".
    QString m_textBeforeModifiers;
    bool m_modifiersHeld = false;
};
