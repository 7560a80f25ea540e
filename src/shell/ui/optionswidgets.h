#pragma once

#include "controls/blueframe.h"
#include "controls/glyphbutton.h"
#include "controls/numericedit.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>

class QToolButton;

// The small controls of the Options window.

// The blue of its headings.
inline const QColor optionsHeadingBlue(3, 126, 226);

// A drop-down list whose size hint is exactly the room its longest item needs in its font
// beside the style's arrow (the style's own hint leaves the last letters under the arrow).
class FittingComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit FittingComboBox(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The heading strip of a page: a grey frame around a white-to-grey gradient with the page's
// heading in bold blue at its left.
class PageHeading : public QWidget
{
    Q_OBJECT
public:
    explicit PageHeading(QWidget *parent = nullptr);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

    // The gradient's grey at pixel column x of a paint box `width` wide.
    static int gradientGrey(int x, int width) { return 255 - 25 * x / width; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

