/*
 * Shows one record read-only and runs the window's life from first sight to close. Control goes
 * from fill, which reads the record and sets the height, to placeAt, which keeps that height and
 * settles width and position, to showInactive, which grabs the mouse. While m_holdsMouse is set,
 * mouse events come to the pop-up itself and mousePressEvent passes clicks on to the children;
 * releaseHold ends this phase. m_wasActivated marks the later phase in which losing the activation
 * closes the window.
 */
#include "workspace/ui/previewpopup.h"

#include "controls/core/plaintooltip.h"
#include "controls/headerbutton.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "platform/clock.h"
#include "richtext/ui/readonlytextmenu.h"
#include "richtext/ui/recordtextviewer.h"
#include "shell/appcontext.h"
#include "shell/languagetable.h"
#include "shell/texts.h"
#include "shell/ui/menupictures.h"
#include "workspace/addressdetailsdocument.h"
#include "workspace/ui/addressdetailsfit.h"
#include "workspace/previewgeometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <functional>

namespace {



// The viewer's inset. Five pixels stay uncovered at the left, right and bottom, and there the
// pop-up itself gets the mouse, which the border resize needs.
constexpr int TextLeft = 5;
constexpr int TextTop = 28;
constexpr int TextMargin = 5;
const QColor PopupBackground(244, 244, 244);
const QColor PopupFrameColor(128, 128, 128);

Qt::CursorShape shapeOf(PreviewGeometry::BorderCursor cursor)
{
    switch (cursor) {
    case PreviewGeometry::BorderCursor::LeftRight: return Qt::SizeHorCursor;
    case PreviewGeometry::BorderCursor::UpDown: return Qt::SizeVerCursor;
    case PreviewGeometry::BorderCursor::DownLeft: return Qt::SizeBDiagCursor;
    case PreviewGeometry::BorderCursor::DownRight: return Qt::SizeFDiagCursor;
    default: return Qt::ArrowCursor;
    }
}

} // namespace

PreviewPopup::PreviewPopup(AppContext &context, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_context(context)
{
    setObjectName(QStringLiteral("previewPopup"));
    // Any close() also deletes the pop-up, so a pointer kept outside must expect it to vanish.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tips show only over an active window (or one of its children) unless asked for: the pop-up
    // is a window of its own that is shown without activating.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Without tracking, moves arrive only while a button is down: the border cursors would not
    // change, and the hold would not end when the mouse reaches the text.
    setMouseTracking(true);
    setMinimumSize(PreviewGeometry::MinimumWidth, PreviewGeometry::MinimumHeight);
    resize(PreviewGeometry::DesignWidth, PreviewGeometry::DesignHeight);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, PopupBackground);
    setPalette(pal);
    setAutoFillBackground(true);

    m_title = plainLabel(new QLabel(this));
    m_title->setObjectName(QStringLiteral("previewTitle"));
    m_title->move(29, 4);
    // The label lets the mouse through, so a press on the title moves the window like the rest of
    // the header.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette titlePal = m_title->palette();
    titlePal.setColor(QPalette::WindowText, QColor(3, 126, 226));
    m_title->setPalette(titlePal);
    m_sticker = new HeaderButton(menuPicture(MenuPicture::Sticker).pixmap(14, 14), [this] { showAsSticker(); }, this);
    m_close = new HeaderButton(headerClosePicture(), [this] { close(); }, this);
    m_viewer = new RecordTextViewer(context.hooks(), this);
    m_viewer->setAutoFillBackground(true);
    translateTexts();
}

PreviewPopup::~PreviewPopup()
{
    // The hold can still be on here: a press outside closes the pop-up without calling
    // releaseHold.
    if (m_holdsMouse)
        releaseMouse();
}

void PreviewPopup::translateTexts()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    font.setBold(true);
    const auto *language = dynamic_cast<const LanguageTable *>(activeTextSource());
    // Italic unless the active text source is a language table whose file name ends in Arabic.ln,
    // in any letter case. A source of another type fails the cast and gives italics too.
    font.setItalic(!(language && language->fileName().endsWith(QLatin1String("Arabic.ln"), Qt::CaseInsensitive)));
    m_title->setFont(font);
    m_close->setToolTip(plainToolTip(uiText("Close Button", "Close")));
    m_sticker->setToolTip(plainToolTip(uiText("Show as sticker", "Show as sticker")));
    m_viewer->textMenu()->translateTexts();
}

// Kind, ID, title and height change only after a successful read, so a false result leaves those
// of the earlier record in place.
bool PreviewPopup::fill(RecordKind kind, qint64 id)
{
    Database *db = m_context.database();
    if (!db)
        return false;
    // Repeated for each fill so that a changed language takes effect, and done before the title is
    // measured, since adjustSize depends on the font.
    translateTexts();
    QString title;
    switch (kind) {
    case RecordKind::Address: {
        const auto details = AddressDetailsDocument::read(*db, id);
        // Two different misses: the read itself failed, or it worked and found no record. The
        // failure has to be tested first, before the result is looked into.
        if (details.failed() || !*details)
            return false;
        AddressDetailsLabels labels;
        labels.birthday = uiText("Birthday", "Date of Birth:");
        labels.age = uiText("Age", "Age:");
        labels.description = uiText("Description", "Description:");
        m_viewer->loadStored({});
        AddressDetailsDocument::build(m_viewer->document(), **details, m_context.clock().today().date(), labels);
        keepAddressDetailsFitted(m_viewer);
        // The build leaves the view's caret after the text; the details start at the photo.
        m_viewer->moveCursor(QTextCursor::Start);
        title = uiText("Details", "Details");
        break;
    }
    case RecordKind::Appointment:
    case RecordKind::Note: {
        const bool note = kind == RecordKind::Note;
        const auto row = db->readById(note ? QStringLiteral("Notes") : QStringLiteral("Tasks"), id);
        if (row.failed() || !*row)
            return false;
        m_viewer->loadStored((*row)->blob(note ? QStringLiteral("Notes") : QStringLiteral("Description")));
        title = note ? uiText("Details", "Details") : uiText("Description 2", "Description");
        break;
    }
    default:
        return false;
    }
    m_kind = kind;
    m_id = id;
    m_title->setText(title);
    m_title->adjustSize();
    // Every fill sets the kind's height, so refilling an open pop-up does not grow it.
    resize(width(), PreviewGeometry::heightFor(int(kind)));
    return true;
}

// Takes the height that fill has set, so it belongs after fill. The width is raised to the minimum
// before placed() is asked, so the position is worked out for the final size; without a screen it
// gets an empty rectangle.
void PreviewPopup::placeAt(QPoint topLeft, int width, const QScreen *screen)
{
    const QSize size(std::max(width, PreviewGeometry::MinimumWidth), height());
    resize(size);
    move(PreviewGeometry::placed(topLeft, size, screen ? screen->geometry() : QRect()));
}

void PreviewPopup::showInactive()
{
    // Cleared before show(), so that an activation from an earlier showing does not count. The
    // grab follows show() because Qt grabs the mouse only for a visible widget.
    m_wasActivated = false;
    show();
    raise();
    grabMouse();
    m_holdsMouse = true;
}

void PreviewPopup::releaseHold()
{
    if (!m_holdsMouse)
        return;
    m_holdsMouse = false;
    releaseMouse();
}

void PreviewPopup::showAsSticker()
{
    StickerCommands &stickers = m_context.hooks().stickers();
    if (stickers.raiseSticker(m_kind, m_id))
        return;
    stickers.openSticker(m_kind, m_id);
    close();
}

// A deactivation counts only after an activation, because the pop-up first appears without one.
// The base class handles the event before close() is called.
bool PreviewPopup::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::WindowActivate:
        m_wasActivated = true;
        break;
    case QEvent::WindowDeactivate:
        if (m_wasActivated) {
            QWidget::event(e);
            close();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void PreviewPopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int w = width();
    // The header band from white to RGB(183,218,246) and the line under it.
    const int bandWidth = std::max(1, w - 2);
    // Each column gets its own colour, multiplied before the integer division so the steps stay
    // fine. With a band of 200, column 100 is 255-36, 255-18, 255-4, that is RGB(219,237,251),
    // over a line point of RGB(136,194,241).
    for (int x = 0; x < bandWidth; ++x) {
        p.setPen(QColor(255 - 72 * x / bandWidth, 255 - 37 * x / bandWidth, 255 - 9 * x / bandWidth));
        p.drawLine(1 + x, 1, 1 + x, 18);
        p.setPen(QColor(83 + 106 * x / bandWidth, 167 + 54 * x / bandWidth, 235 + 12 * x / bandWidth));
        p.drawPoint(1 + x, PreviewGeometry::HeaderLine);
    }
    const int icon = m_kind == RecordKind::Address ? MenuPicture::Contact
                     : m_kind == RecordKind::Note  ? MenuPicture::Note
                                                   : MenuPicture::Calendar;
    p.drawPixmap(3, 3, menuPicture(icon).pixmap(20, 20));
    p.setPen(PopupFrameColor);
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline falls one pixel beyond the rectangle at the right and bottom, so it is
    // shrunk to keep those sides visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void PreviewPopup::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_viewer->setGeometry(TextLeft, TextTop, width() - TextLeft - TextMargin, height() - TextTop - TextMargin);
    // Both buttons count from the right edge: a margin of 3, 16 for each button and 4 between
    // them. At width 300 the close button starts at 281 and the sticker button at 261.
    m_close->move(width() - 3 - 16, 2);
    m_sticker->move(width() - 3 - 16 - 4 - 16, 2);
}

// The outermost pixel at the top, left and right is left out, so a press there goes to the border
// check instead of moving the window.
bool PreviewPopup::inHeader(QPoint pos) const
{
    return pos.y() >= 1 && pos.y() <= PreviewGeometry::HeaderLine && pos.x() >= 1 && pos.x() < width() - 1;
}

void PreviewPopup::mousePressEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    if (m_holdsMouse) {
        // The grab also delivers presses from outside, with positions relative to the pop-up:
        // negative ones lie left of or above it.
        if (pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height()) {
            // A press outside while the pop-up holds the mouse only closes it.
            close();
            return;
        }
        releaseHold();
        // The press goes on to what lies under it, as a direct press would.
        QWidget *child = childAt(pos);
        if (child && child != this) {
            QWidget *target = child;
            // A scroll area takes its mouse input through the viewport, so a hit on the viewer or
            // a direct child of it is sent there.
            if (target->parentWidget() == m_viewer || target == m_viewer)
                target = m_viewer->viewport();
            // The target expects its own coordinates; the global position stays as it was.
            const QPointF local = target->mapFrom(this, e->position());
            QMouseEvent press(QEvent::MouseButtonPress, local, e->globalPosition(), e->button(), e->buttons(),
                              e->modifiers());
            QApplication::sendEvent(target, &press);
            return;
        }
    }
    pressAt(pos, e->button());
}

void PreviewPopup::pressAt(QPoint pos, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    // The header is tested first, so near the top corners moving wins over resizing. The window
    // system carries out the move, and m_resizing stays untouched.
    if (inHeader(pos)) {
        if (QWindow *handle = windowHandle())
            handle->startSystemMove();
        return;
    }
    // QRect::right() is the last column inside, hence the 1 added. At width 300 the viewer covers
    // 5 to 294, and the limits passed are 5 and 295.
    m_resizeSide = PreviewGeometry::resizeSideAt(size(), pos, m_viewer->geometry().left(), m_viewer->geometry().right() + 1);
    m_resizing = !m_resizeSide.isEmpty();
}

void PreviewPopup::applyCursor(QPoint pos)
{
    if (inHeader(pos))
        unsetCursor();
    else
        setCursor(shapeOf(PreviewGeometry::cursorAt(size(), pos)));
}

void PreviewPopup::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pos = e->position().toPoint();
    // The button is checked as well as the flag, so a move without the left button never resizes,
    // even if the release was missed.
    if (m_resizing && (e->buttons() & Qt::LeftButton)) {
        setGeometry(PreviewGeometry::resized(geometry(), m_resizeSide, pos));
        return;
    }
    applyCursor(pos);
    if (m_holdsMouse && m_viewer->geometry().adjusted(1, 1, -1, -1).contains(pos)) {
        // The mouse reached the text: from now on the pop-up is an ordinary window.
        releaseHold();
        raise();
    }
}

void PreviewPopup::keyPressEvent(QKeyEvent *e)
{
    // Once clicked into (a link opened from it, text selected) the pop-up has the keyboard.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        const QPointer<QWidget> list = m_returnFocus;
        // Read before close(), which takes the activation away. An inactive pop-up leaves the
        // keyboard where it is, and the guarded pointer is null if the list is gone.
        const bool active = isActiveWindow();
        close();
        if (active && list) {
            list->window()->activateWindow();
            list->setFocus(Qt::ActiveWindowFocusReason);
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

void PreviewPopup::mouseReleaseEvent(QMouseEvent *e)
{
    // The release of any button ends the resize; m_resizeSide keeps the last side until the next
    // press that reaches the border check.
    m_resizing = false;
    QWidget::mouseReleaseEvent(e);
}
