#pragma once

#include <QWidget>

class QLabel;

// The position above a reminder list: the row number, the word "of" and the count, three labels.
// The number ends and the count begins at fixed points; the word is centred in the gap between
// the two numbers' texts.
class ReminderPositionLabels : public QWidget
{
    Q_OBJECT
public:
    explicit ReminderPositionLabels(QWidget *parent = nullptr);

    void setPosition(int number, int count);
    // The word "of" in the current language.
    void translateTexts();
    // "n of m", as the three labels read.
    QString text() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void place();

    QLabel *m_number;
    QLabel *m_of;
    QLabel *m_count;
};
