#include "shell/ui/optionswidgets.h"

#include "shell/ui/help.h"

#include <QKeyEvent>
#include <QResizeEvent>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kFrameBlue(55, 155, 205);
const QColor kHeadingBlue(3, 126, 226);

// A closed outline through the corners in order.
QPainterPath outline(std::initializer_list<QPointF> corners)
{
    QPainterPath path;
    auto it = corners.begin();
    path.moveTo(*it);
    for (++it; it != corners.end(); ++it)
        path.lineTo(*it);
    path.closeSubpath();
    return path;
}
} // namespace

// --- NumericEdit ----------------------------------------------------------------------------

NumericEdit::NumericEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_edit->setFrame(false);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);
    for (QToolButton *button : {m_up, m_down}) {
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRaise(true);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
}

void NumericEdit::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    setPosition(m_position);
}

void NumericEdit::setPosition(int value)
{
    // The up-down keeps a 16-bit position within its bounds.
    const int kept = std::clamp(value, std::max(m_minimum, -32768), std::min(m_maximum, 32767));
    if (kept == m_position)
        return;
    m_position = kept;
    emit positionChanged(m_position);
}

QSize NumericEdit::sizeHint() const
{
    const QFontMetrics fm(m_edit->font());
    return {fm.horizontalAdvance(QStringLiteral("000")) + 14 + 6, fm.height() + 2};
}

void NumericEdit::writePosition() { m_edit->setText(QString::number(m_position)); }

void NumericEdit::step(int delta)
{
    setPosition(m_position + delta);
    writePosition();
}

bool NumericEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumericEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void NumericEdit::resizeEvent(QResizeEvent *)
{
    // The up-down stands at the right of the edit, 14 pixels wide, its arrows one above the other.
    const int arrows = 14;
    m_edit->setGeometry(0, 0, width() - arrows, height());
    m_up->setGeometry(width() - arrows, 0, arrows, height() / 2);
    m_down->setGeometry(width() - arrows, height() / 2, arrows, height() - height() / 2);
}

// --- FittingComboBox ----------------------------------------------------------------------

FittingComboBox::FittingComboBox(QWidget *parent) : QComboBox(parent)
{
    // Asks the layout again whenever the items or their texts change.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

QSize FittingComboBox::sizeHint() const
{
    const QFontMetrics fm(font());
    int text = 0;
    bool icons = false;
    for (int i = 0; i < count(); ++i) {
        text = std::max(text, fm.horizontalAdvance(itemText(i)));
        icons = icons || !itemIcon(i).isNull();
    }
    if (icons)
        text += iconSize().width() + 4;
    // What the style keeps for the arrow and the margins, measured on a sample width.
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.frame = hasFrame();
    option.rect = QRect(0, 0, 200, fm.height() + 6);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return {200 - field.width() + text + 2, fm.height() + 6};
}

// --- GlyphButton --------------------------------------------------------------------------

GlyphButton::GlyphButton(Glyph glyph, QWidget *parent)
    : PictureButton(picture(glyph, false), parent)
{
    setPictures(picture(glyph, false), picture(glyph, true));
    setFixedSize(20, 20);
}

QPixmap GlyphButton::picture(Glyph glyph, bool pressed)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const int o = pressed ? 1 : 0;
    p.translate(o, o);
    const QColor ink = pressed ? QColor(0, 90, 170) : kHeadingBlue;
    switch (glyph) {
    case Glyph::Browse: {
        // An open folder.
        p.setPen(QPen(ink, 1));
        p.setBrush(QColor(255, 214, 110));
        p.drawPath(outline({{2, 5}, {7, 5}, {9, 7}, {16, 7}, {16, 16}, {2, 16}}));
        p.setBrush(QColor(255, 230, 150));
        p.drawPath(outline({{2, 16}, {5, 10}, {18, 10}, {16, 16}}));
        break;
    }
    case Glyph::Test: {
        // A loudspeaker.
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(outline({{3, 8}, {7, 8}, {11, 4}, {11, 16}, {7, 12}, {3, 12}}));
        p.setPen(QPen(ink, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(9, 6, 6, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(9, 3, 9, 14), -50 * 16, 100 * 16);
        break;
    }
    case Glyph::Font: {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(16);
        font.setBold(true);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        break;
    }
    }
    return pixmap;
}

// --- PageHeading ----------------------------------------------------------------------------

PageHeading::PageHeading(QWidget *parent)
    : QWidget(parent)
{
    resize(279, 20);
}

QSize PageHeading::sizeHint() const
{
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    return {fm.horizontalAdvance(m_text) + 12, fm.height() + 2};
}

void PageHeading::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void PageHeading::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, width() - 1, height() - 1);
    const int boxWidth = width() - 2;
    for (int x = 0; x < boxWidth; ++x) {
        const int g = gradientGrey(x, boxWidth);
        p.fillRect(1 + x, 1, 1, height() - 2, QColor(g, g, g));
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(kHeadingBlue);
    p.drawText(QRect(6, 1, boxWidth - 10, height() - 2), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_text);
}

// --- BlueFrame ------------------------------------------------------------------------------

BlueFrame::BlueFrame(QWidget *inner, QWidget *parent)
    : QWidget(parent)
    , m_inner(inner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(inner);
    setFocusProxy(inner);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

void BlueFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(isEnabled() ? kFrameBlue : QColor(160, 190, 210));
    p.drawRect(0, 0, width() - 1, height() - 1);
}
