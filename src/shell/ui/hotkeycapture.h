#pragma once

#include <QObject>

class QLineEdit;

// Turns a read-only line edit into the hot-key capture field: each key pressed in it sets the
// text of the key (see hotKeyTextOnKeyPress), a bare "Ctrl+Alt+" is cleared on release. The key
// still reaches the window afterwards (F1 also opens help there).
class HotKeyCapture : public QObject
{
    Q_OBJECT
public:
    explicit HotKeyCapture(QLineEdit *field);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
};
