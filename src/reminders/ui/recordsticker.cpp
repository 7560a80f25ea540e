/*
 * Shows one record as a small frameless window and keeps its look in the record's sticker state.
 * The opener sets colour, bounds, alpha and title; later changes by the user go through
 * markChanged, which only raises a flag. The flag is turned into a database write when the window
 * is deactivated, and closing writes as well unless keepOpenWhenClosed was called. With no system
 * frame, the mouse handlers do the moving and resizing themselves, using StickerGeometry for hit
 * tests and drag results. Texts are set by translateTexts, and refreshLabels then fits them to the
 * current width.
 */
#include "reminders/ui/recordsticker.h"

#include "controls/core/plaintooltip.h"
#include "controls/headerbutton.h"
#include "data/database.h"
#include "data/shownline.h"
#include "platform/windowopacity.h"
#include "reminders/stickeropening.h"
#include "reminders/stickerstate.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/notecolors.h"
#include "shell/texts.h"
#include "shell/ui/colorswatch.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWindow>

namespace {

const QColor FrameGrey(128, 128, 128);
constexpr int HelpContext = 26;
// The header strip under the buttons and the category: it moves the window.
const QRect HeaderStrip(3, 3, 255, 16);

// The pin: upright while the sticker stays on top, laid down otherwise.
QPixmap pinPicture(bool onTop)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (!onTop) {
        // Turns the drawing about the centre of the 14-pixel square: the origin goes to (7, 7), is
        // rotated and goes back. A bare rotation would swing the pin around the top left corner
        // and partly out of the picture.
        p.translate(7, 7);
        p.rotate(60);
        p.translate(-7, -7);
    }
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.drawLine(QPointF(7, 8), QPointF(7, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(onTop ? QColor(200, 40, 40) : QColor(120, 120, 120));
    p.drawRect(QRectF(4, 6, 6, 2.5));
    p.drawEllipse(QRectF(4.5, 1, 5, 5.5));
    return pixmap;
}

// SizeBDiag is the "/" arrow, which fits the bottom left corner, and SizeFDiag is the "\" arrow
// for the bottom right one.
Qt::CursorShape shapeOf(StickerGeometry::FrameCursor cursor)
{
    using C = StickerGeometry::FrameCursor;
    switch (cursor) {
    case C::LeftRight: return Qt::SizeHorCursor;
    case C::UpDown: return Qt::SizeVerCursor;
    case C::DownLeft: return Qt::SizeBDiagCursor;
    case C::DownRight: return Qt::SizeFDiagCursor;
    case C::Default: break;
    }
    return Qt::ArrowCursor;
}

std::optional<QColor> dialogColor(QWidget *parent, const QColor &initial)
{
    // Lives until the function returns, so it spans the whole time the modal dialog is open.
    const MessageBoxUpGuard guard;
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // QColorDialog reports a cancelled dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

} // namespace

RecordSticker::RecordSticker(AppContext &context, RecordKind kind, qint64 id, const HelpService *help, QWidget *parent)
    : StickerWidget<QWidget>(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_context(context), m_kind(kind), m_id(id), m_chooseColor(dialogColor), m_opacityWorks(windowOpacitySupported())
{
    setObjectName(QStringLiteral("sticker"));
    // close() also deletes the sticker, so nobody may use a plain pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change when the pointer merely passes over the frame.
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Sticker"));
    setMinimumSize(StickerGeometry::MinimumWidth, StickerGeometry::MinimumHeight);
    m_placing = true;
    setGeometry(StickerGeometry::designBounds());
    m_placing = false;

    m_pin = new HeaderButton(pinPicture(true), [this] { toggleOnTop(); }, this);
    m_pin->setObjectName(QStringLiteral("stickerPin"));
    m_pin->move(3, 3);
    m_close = new HeaderButton(headerClosePicture(), [this] { close(); }, this);
    m_close->setObjectName(QStringLiteral("stickerClose"));
    for (HeaderButton *button : {m_pin, m_close}) {
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleDescription(QString());
    }

    m_category = new QLabel(this);
    m_category->setObjectName(QStringLiteral("stickerCategory"));
    m_category->setTextFormat(Qt::PlainText);
    QFont bold = m_category->font();
    bold.setBold(true);
    m_category->setFont(bold);
    // Lets presses on the category through to the sticker, where they fall into the header strip
    // and start a move.
    m_category->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("stickerTitle"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so eventFilter handles the hover look and the click.
    m_titleLabel->installEventFilter(this);

    m_viewer = new RecordTextViewer(context.hooks(), this);
    m_viewer->setObjectName(QStringLiteral("stickerText"));
    m_viewer->setFrameShape(QFrame::NoFrame);
    m_viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = m_viewer->palette();
    white.setColor(QPalette::Base, Qt::white);
    m_viewer->setPalette(white);

    buildMenu();
    if (help)
        installHelpKey(this, *help, HelpContext);
    setStickerColor(NoteColors[0]);
    // Needs the menu, the viewer and the buttons, so it comes after all of them are made.
    translateTexts();
    layoutControls();
}

RecordSticker::~RecordSticker() = default;

// Builds the menu with empty texts; translateTexts fills them in, so a language switch needs no
// new menu.
void RecordSticker::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("stickerMenu"));
    m_colorMenu = m_menu->addMenu(QString());
    for (int i = 0; i < 10; ++i) {
        m_colorItems[i] = m_colorMenu->addAction(noteColorSwatch(i), QString());
        // The index is captured by value, since `i` is gone when the item is clicked. Items 0 to 9
        // are the preset colours and item 10 is the custom one.
        connect(m_colorItems[i], &QAction::triggered, this, [this, i] { chooseColor(i); });
    }
    m_colorMenu->addSeparator();
    m_colorItems[10] = m_colorMenu->addAction(QString());
    connect(m_colorItems[10], &QAction::triggered, this, &RecordSticker::chooseCustomColor);

    m_transparencyMenu = m_menu->addMenu(QString());
    m_transparencyItem = m_transparencyMenu->menuAction();
    // The group is exclusive by default, so clicking one level unticks the others.
    m_levels = new QActionGroup(this);
    for (int i = 0; i < 5; ++i) {
        const int level = TransparencyLevels[i];
        m_levelItems[i] = m_transparencyMenu->addAction(QString());
        m_levelItems[i]->setCheckable(true);
        m_levels->addAction(m_levelItems[i]);
        connect(m_levelItems[i], &QAction::triggered, this, [this, level] { setTransparencyLevel(level); });
    }
    m_levelItems[0]->setChecked(true);
    m_transparencyItem->setVisible(m_opacityWorks);

    m_onTopItem = m_menu->addAction(QString());
    m_onTopItem->setCheckable(true);
    m_onTopItem->setChecked(true);
    // The slot flips m_onTop and ignores the item's own tick, which updatePin then sets to match.
    // Pin button and menu item thus share one path.
    connect(m_onTopItem, &QAction::triggered, this, &RecordSticker::toggleOnTop);
    m_goToItem = m_menu->addAction(QString());
    connect(m_goToItem, &QAction::triggered, this, &RecordSticker::goTo);
    m_menu->addSeparator();
    m_closeItem = m_menu->addAction(QString());
    connect(m_closeItem, &QAction::triggered, this, &QWidget::close);
}

// Looks up by alpha value, not by position, and returns null when no menu level has that value.
QAction *RecordSticker::transparencyLevelItem(int level) const
{
    for (int i = 0; i < 5; ++i)
        if (TransparencyLevels[i] == level)
            return m_levelItems[i];
    return nullptr;
}

QAction *RecordSticker::colorItem(int index) const { return index >= 0 && index <= 10 ? m_colorItems[index] : nullptr; }

// Only stores the category caption; the label itself gets it from refreshLabels or
// refreshAfterLanguageSwitch. Kinds other than appointments and addresses are headed as notes.
void RecordSticker::translateTexts()
{
    const QString close = uiText("Close Button", "Close");
    m_close->setToolTip(plainToolTip(close));
    m_close->setAccessibleName(close);
    m_closeItem->setText(close);
    switch (m_kind) {
    case RecordKind::Appointment: m_categoryCaption = uiText("Appointments", "Appointments"); break;
    case RecordKind::Address: m_categoryCaption = uiText("Address Book", "Address Book"); break;
    default: m_categoryCaption = uiText("Notes", "Notes"); break;
    }
    m_colorMenu->setTitle(uiText("Sticker menu item Color", "Color"));
    const QString colors[] = {uiText("Color #1", "Color #1"), uiText("Color #2", "Color #2"),
                              uiText("Color #3", "Color #3"), uiText("Color #4", "Color #4"),
                              uiText("Color #5", "Color #5"), uiText("Color #6", "Color #6"),
                              uiText("Color #7", "Color #7"), uiText("Color #8", "Color #8"),
                              uiText("Color #9", "Color #9"), uiText("Color #10", "Color #10"),
                              uiText("Custom color", "Custom...")};
    for (int i = 0; i <= 10; ++i)
        m_colorItems[i]->setText(colors[i]);
    m_onTopItem->setText(uiText("Sticker menu item Always on top", "Always on top"));
    m_goToItem->setText(uiText("Sticker menu item Go To", "Go To"));
    m_transparencyMenu->setTitle(uiText("Sticker menu item Transparency", "Transparency"));
    m_levelItems[0]->setText(uiText("Menu item Transparency None", "None"));
    m_levelItems[1]->setText(uiText("Menu item Transparency 20", "Level 20%"));
    m_levelItems[2]->setText(uiText("Menu item Transparency 40", "Level 40%"));
    m_levelItems[3]->setText(uiText("Menu item Transparency 60", "Level 60%"));
    m_levelItems[4]->setText(uiText("Menu item Transparency 80", "Level 80%"));
    m_viewer->textMenu()->translateTexts();
    m_pin->setAccessibleName(m_onTopItem->text());
}

// The text is not fitted here; the next refreshLabels, for instance after a resize, shortens it
// again if needed.
void RecordSticker::refreshAfterLanguageSwitch() { m_category->setText(m_categoryCaption); }

void RecordSticker::setStickerColor(ColorValue color)
{
    m_color = color;
    update();
}

void RecordSticker::setStaysOnTop(bool onTop)
{
    m_onTop = onTop;
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    if (QWindow *handle = windowHandle()) {
        // Changed on the live window: setting the widget's flags would hide and re-create it.
        overrideWindowFlags(flags);
        // overrideWindowFlags only records the flags in the widget. This call is what hands them
        // to the native window.
        handle->setFlags(flags);
    } else {
        // No native window exists yet, so the ordinary setter has nothing on screen to disturb.
        setWindowFlags(flags);
    }
    updatePin();
}

void RecordSticker::setAlpha(std::optional<int> alpha)
{
    if (!m_opacityWorks)
        return;
    m_alpha = alpha;
    // Scales alpha to Qt's range of 0 to 1: 204 gives 0.8, and no alpha gives 1.0, fully opaque.
    setWindowOpacity(alpha ? *alpha / 255.0 : 1.0);
    updateMenuTicks();
}

void RecordSticker::place(const QRect &bounds)
{
    // Keeps markChanged quiet for the move and resize events sent while setGeometry runs.
    m_placing = true;
    setGeometry(bounds);
    m_placing = false;
}

void RecordSticker::setRecordTitle(const QString &title)
{
    m_title = shownLine(title);
    refreshLabels();
}

void RecordSticker::refreshLabels()
{
    // The window title takes the full text; only the two labels are shortened to their width.
    setWindowTitle(m_categoryCaption + QStringLiteral(" - ") + m_title);
    const auto fitted = [](QLabel *label, const QString &text) {
        // Each label is measured with its own font, because the category is bold and needs more
        // room than the same text in the title's font.
        const QFontMetrics metrics(label->font());
        label->setText(shortenText(text, label->width(), [&metrics](const QString &t) {
            return metrics.horizontalAdvance(t);
        }));
    };
    fitted(m_category, m_categoryCaption);
    fitted(m_titleLabel, m_title);
}

// Everything hangs on the right and bottom edges. At 300 x 200 the close button sits at x 281 and
// the viewer is 269 x 149, which leaves 7 pixels on its right and 6 below, inside the white box
// drawn by paintEvent.
void RecordSticker::layoutControls()
{
    const int w = width();
    const int h = height();
    m_close->move(w - 19, 3);
    m_category->setGeometry(26, 5, w - 50, 13);
    m_titleLabel->setGeometry(26, 25, w - 35, 13);
    m_viewer->setGeometry(24, 45, w - 31, h - 51);
}

void RecordSticker::markChanged()
{
    // Changes made while hidden or through place() come from the opener and need no writing back.
    if (!m_placing && isVisible())
        m_marked = true;
}

void RecordSticker::updatePin()
{
    m_pin->setPicture(pinPicture(m_onTop));
    m_onTopItem->setChecked(m_onTop);
}

void RecordSticker::updateMenuTicks()
{
    m_onTopItem->setChecked(m_onTop);
    // No alpha is looked up as 255.
    const int alpha = m_alpha.value_or(255);
    // Cleared by hand because the group unticks others only when a new level gets ticked.
    // setChecked may clear the current item, which a click in an exclusive group cannot.
    for (int i = 0; i < 5; ++i)
        m_levelItems[i]->setChecked(false);
    // Another stored value ticks no level.
    if (QAction *level = transparencyLevelItem(alpha))
        level->setChecked(true);
}

// With no open database it returns false without a message and keeps the mark, so a later
// deactivation tries again.
bool RecordSticker::saveState(bool closing)
{
    Database *db = m_context.database();
    if (!db || !db->isOpen())
        return false;
    StickerState state;
    state.closing = closing;
    state.color = m_color;
    state.bounds = geometry();
    state.positionKnown = windowPositionsKnown();
    state.onTop = m_onTop;
    if (m_opacityWorks)
        state.transparency = m_alpha.value_or(0);
    if (state.save(*db, m_kind, m_id) == WriteResult::Failed) {
        if (!m_failureReported) {
            // Set before the box opens: the box takes the focus, and the resulting deactivation
            // calls saveState again while the mark is still set. The flag stops a second box.
            m_failureReported = true;
            showMessage(isVisible() ? this : nullptr, MessageKind::Error, db->lastError());
        }
        return false;
    }
    // A record deleted meanwhile takes nothing and leaves nothing to write.
    m_failureReported = false;
    m_marked = false;
    return true;
}

void RecordSticker::chooseColor(int index)
{
    // Indexes outside the preset table do nothing; the custom colour has its own command.
    if (index < 0 || index >= int(NoteColors.size()))
        return;
    setStickerColor(NoteColors[size_t(index)]);
    markChanged();
}

void RecordSticker::chooseCustomColor()
{
    if (m_chooseColor)
        if (const std::optional<QColor> chosen = m_chooseColor(this, toQColor(m_color)))
            setStickerColor(fromQColor(*chosen));
    // Marked whether the dialog was confirmed or cancelled.
    markChanged();
}

void RecordSticker::setTransparencyLevel(int alpha)
{
    // 255 and above become "no alpha", so opaque has a single form in m_alpha.
    setAlpha(alpha >= 255 ? std::nullopt : std::optional<int>(alpha));
    markChanged();
}

void RecordSticker::toggleOnTop()
{
    setStaysOnTop(!m_onTop);
    if (m_onTop)
        raise();
    markChanged();
}

void RecordSticker::goTo()
{
    if (m_goTo)
        m_goTo();
}

bool RecordSticker::event(QEvent *e)
{
    // Writing here instead of at each change means that a drag with its many move events ends in
    // one write.
    if (e->type() == QEvent::WindowDeactivate && m_marked)
        saveState(false);
    return StickerWidget<QWidget>::event(e);
}

bool RecordSticker::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_titleLabel) {
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::Leave: {
            const bool over = e->type() == QEvent::Enter;
            // The underline and the blue text mark the title as a link while the pointer is over
            // it.
            QFont font = m_titleLabel->font();
            font.setUnderline(over);
            m_titleLabel->setFont(font);
            QPalette pal = m_titleLabel->palette();
            pal.setColor(QPalette::WindowText, over ? QColor(0, 0, 255) : QColor(Qt::black));
            m_titleLabel->setPalette(pal);
            // Clears the sticker's own cursor, perhaps a resize arrow from crossing the frame; the
            // label keeps its hand.
            unsetCursor();
            break;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
                goTo();
                // Stops the press here, so the sticker does not also take it as the start of a
                // drag.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return StickerWidget<QWidget>::eventFilter(watched, e);
}

void RecordSticker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(FrameGrey);
    p.setBrush(toQColor(m_color, palette()));
    // A one-pixel outline reaches one pixel past the given width and height. Taking 1 off keeps it
    // inside: at width 300 it runs from 0 to 299.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // The content box and the rule under the title.
    p.setBrush(Qt::white);
    // The box starts 21 pixels in from the left and top and ends 4 before the right and bottom,
    // leaving the coloured frame and header visible.
    p.drawRect(QRect(21, 21, width() - 25, height() - 25).adjusted(0, 0, -1, -1));
    // As wide as the viewer and with the same left edge, at y 41 between title and text. It is
    // drawn point by point because the grey depends on the column.
    const int ruleWidth = width() - 31;
    for (int c = 0; c < ruleWidth; ++c) {
        const int g = StickerGeometry::ruleGrey(c, ruleWidth);
        p.setPen(QColor(g, g, g));
        p.drawPoint(24 + c, 41);
    }
}

void RecordSticker::resizeEvent(QResizeEvent *e)
{
    StickerWidget<QWidget>::resizeEvent(e);
    // Comes before refreshLabels, which shortens the texts to the label widths set here.
    layoutControls();
    refreshLabels();
    markChanged();
}

void RecordSticker::moveEvent(QMoveEvent *e)
{
    StickerWidget<QWidget>::moveEvent(e);
    markChanged();
}

void RecordSticker::showEvent(QShowEvent *e)
{
    StickerWidget<QWidget>::showEvent(e);
    // What was set up before showing counts as the stored state, so the sticker starts unmarked.
    m_marked = false;
    // Sets the category caption that refreshLabels needs next.
    translateTexts();
    refreshLabels();
    updatePin();
    updateMenuTicks();
    if (m_onTop)
        raise();
}

void RecordSticker::closeEvent(QCloseEvent *e)
{
    if (!m_keepOpen)
        saveState(true);
    e->accept();
}

bool RecordSticker::inHeader(QPoint pos) const { return HeaderStrip.contains(pos); }

void RecordSticker::startMove(QPoint globalPos)
{
    QWindow *handle = windowHandle();
    // When the window system takes over the move, the handlers below have nothing to do.
    if (handle && handle->startSystemMove())
        return;
    m_moving = true;
    // Remembers where in the window the pointer took hold. With the window at (100, 100) and a
    // press at (150, 110) the offset is (50, 10), so a pointer at (170, 130) puts the window at
    // (120, 120).
    m_moveOffset = globalPos - pos();
}

void RecordSticker::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        StickerWidget<QWidget>::mousePressEvent(e);
        return;
    }
    const QPoint pos = e->position().toPoint();
    if (inHeader(pos)) {
        startMove(e->globalPosition().toPoint());
        return;
    }
    // Presses outside the header are tested against the frame; Side::None means that no resize
    // begins.
    m_side = StickerGeometry::sideAt(size(), pos);
    m_resizing = m_side != StickerGeometry::Side::None;
}

void RecordSticker::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (m_moving && (e->buttons() & Qt::LeftButton)) {
        move(e->globalPosition().toPoint() - m_moveOffset);
        return;
    }
    if (m_resizing && (e->buttons() & Qt::LeftButton)) {
        // Each step starts from the current geometry, with the pointer given relative to the
        // window as it is now.
        setGeometry(StickerGeometry::dragged(geometry(), m_side, pos));
        return;
    }
    // No button drag is under way here, so only the cursor follows the pointer: plain over the
    // header, elsewhere as cursorAt decides.
    if (inHeader(pos))
        unsetCursor();
    else
        setCursor(shapeOf(StickerGeometry::cursorAt(size(), pos)));
}

void RecordSticker::mouseReleaseEvent(QMouseEvent *e)
{
    m_moving = false;
    m_resizing = false;
    StickerWidget<QWidget>::mouseReleaseEvent(e);
}

void RecordSticker::contextMenuEvent(QContextMenuEvent *e)
{
    // A right click opens the menu only in the header. Requests from the keyboard are accepted
    // wherever their position lies.
    if (!inHeader(e->pos()) && e->reason() == QContextMenuEvent::Mouse) {
        e->ignore();
        return;
    }
    updateMenuTicks();
    m_menu->popup(e->globalPos());
}
