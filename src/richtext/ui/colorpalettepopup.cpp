/*
 * Shows a popup grid of colours at a button and reports the outcome through a callback. Mouse and
 * keys move the selection in m_row and m_column; choose() turns it into m_choice and closes the
 * palette. Hiding the widget leads through hideEvent() to finish(), which calls back at most once.
 * The colour dialog is the exception: the palette hides for it and finishes only afterwards. Grid
 * rows 2 to 6 show the five rows of the colour table, so a table row is the grid row minus 2.
 */
#include "richtext/ui/colorpalettepopup.h"

#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/optionswindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int GridX = 4;
constexpr int GridY = 4;
constexpr int GridWidth = 152;
constexpr int GridHeight = 149;
constexpr int BaseRowHeights[ColorPalettePopup::Rows] = {23, 4, 19, 19, 19, 19, 19, 4, 23};

constexpr QRgb Colors[5][8] = {
    {qRgb(0, 0, 0), qRgb(153, 51, 0), qRgb(51, 51, 0), qRgb(0, 51, 0), qRgb(0, 51, 102), qRgb(0, 0, 128),
     qRgb(51, 51, 153), qRgb(51, 51, 51)},
    {qRgb(128, 0, 0), qRgb(255, 102, 0), qRgb(128, 128, 0), qRgb(0, 128, 0), qRgb(0, 128, 128), qRgb(0, 0, 255),
     qRgb(102, 102, 153), qRgb(128, 128, 128)},
    {qRgb(255, 0, 0), qRgb(255, 153, 0), qRgb(153, 204, 0), qRgb(51, 153, 102), qRgb(51, 204, 204),
     qRgb(51, 102, 255), qRgb(128, 0, 128), qRgb(153, 153, 153)},
    {qRgb(255, 0, 255), qRgb(255, 204, 0), qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 255),
     qRgb(0, 204, 255), qRgb(153, 51, 102), qRgb(192, 192, 192)},
    {qRgb(255, 153, 204), qRgb(255, 204, 153), qRgb(255, 255, 153), qRgb(204, 255, 204), qRgb(204, 255, 255),
     qRgb(153, 204, 255), qRgb(204, 153, 255), qRgb(255, 255, 255)},
};

const QColor SelectionPen(55, 155, 205);
const QColor SelectionBrush(182, 206, 251);

bool merged(int row)
{
    return row == ColorPalettePopup::FirstRow || row == ColorPalettePopup::MoreColorsRow;
}

// The palette deletes itself on closing, and the QPointer then turns null instead of dangling.
QPointer<ColorPalettePopup> &current()
{
    static QPointer<ColorPalettePopup> palette;
    return palette;
}
} // namespace

// The row counts within the colour table from 0, not within the grid. Outside the table the colour
// is invalid.
QColor ColorPalettePopup::paletteColor(int row, int column)
{
    if (row < 0 || row >= 5 || column < 0 || column >= Columns)
        return {};
    return QColor::fromRgb(Colors[row][column]);
}

ColorPalettePopup *ColorPalettePopup::instance()
{
    return current();
}

ColorPalettePopup *ColorPalettePopup::open(QWidget *button, Mode mode, const QColor &colour, QObject *owner,
                                           OptionsDialogs *dialogs, Closed closed)
{
    // Closing a visible palette runs its callback at once, through hideEvent(), so the old one has
    // reported before the new one exists.
    if (ColorPalettePopup *old = current())
        old->close();
    auto *palette = new ColorPalettePopup(mode, colour, owner, dialogs, std::move(closed));
    current() = palette;
    palette->m_dialogParent = button ? button->window() : nullptr;
    // Right edges line up, with the palette one pixel below the button. Without a button it is not
    // moved, and the colour dialog gets no parent.
    if (button)
        palette->move(button->mapToGlobal(QPoint(button->width() - palette->width(), button->height() + 1)));
    palette->show();
    return palette;
}

ColorPalettePopup::ColorPalettePopup(Mode mode, const QColor &colour, QObject *owner, OptionsDialogs *dialogs,
                                     Closed closed)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_mode(mode)
    , m_current(colour)
    , m_owner(owner)
    , m_dialogs(dialogs)
    , m_closed(std::move(closed))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, move events come only while a button is held, and there would be no hover
    // frame.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    setAccessibleName(mode == Mode::Text ? uiText("Font Color", "Font Color") : uiText("Highlight", "Highlight"));
    // Rows scaled to fill the grid's height, in whole pixels.
    int sum = 0;
    for (int h : BaseRowHeights)
        sum += h;
    m_rowTop[0] = GridY;
    // Entry r + 1 is the bottom of row r, so the array needs one entry more than there are rows.
    // The base heights add up to 149, the same as GridHeight, so the scaling leaves them as they
    // are: the tops run 4, 27, 31, 50 and so on, and the last bottom is 153.
    for (int r = 0; r < Rows; ++r)
        m_rowTop[r + 1] = m_rowTop[r] + (r == 0 ? BaseRowHeights[0] : BaseRowHeights[r] * GridHeight / sum);
    preselect(colour);
    m_ready = true;
}

void ColorPalettePopup::preselect(const QColor &colour)
{
    m_column = 0;
    if (!colour.isValid()) {
        m_row = FirstRow;
        return;
    }
    // Only an opaque colour can match a swatch. Opaque red is found at table row 2, column 0, and
    // selects grid row 4; a half-transparent red falls through to the More Colors row.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < Columns; ++c)
            if (paletteColor(r, c).rgb() == colour.rgb() && colour.alpha() == 255) {
                m_row = r + 2;
                m_column = c;
                return;
            }
    m_row = MoreColorsRow;
}

QRect ColorPalettePopup::cellRect(int row, int column) const
{
    if (row < 0 || row >= Rows)
        return {};
    const int width = GridWidth / Columns;
    if (merged(row))
        return QRect(GridX, m_rowTop[row], width * Columns, m_rowTop[row + 1] - m_rowTop[row]);
    return QRect(GridX + column * width, m_rowTop[row], width, m_rowTop[row + 1] - m_rowTop[row]);
}

bool ColorPalettePopup::cellAt(const QPoint &pos, int *row, int *column) const
{
    const int width = GridWidth / Columns;
    if (pos.x() < GridX || pos.x() >= GridX + width * Columns || pos.y() < GridY || pos.y() >= m_rowTop[Rows])
        return false;
    // The first row whose bottom lies below the point is the one. With eight columns of 19 pixels,
    // the point (70, 75) is above the bottom of row 4 at 88, and (70 - 4) / 19 gives column 3.
    // Rows that cannot be selected are reported too, so callers check selectable() themselves.
    for (int r = 0; r < Rows; ++r)
        if (pos.y() < m_rowTop[r + 1]) {
            *row = r;
            *column = merged(r) ? 0 : (pos.x() - GridX) / width;
            return true;
        }
    return false;
}

bool ColorPalettePopup::sameCell(int row, int column, int otherRow, int otherColumn) const
{
    return row == otherRow && (merged(row) || column == otherColumn);
}

void ColorPalettePopup::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.fillRect(QRect(GridX, GridY, GridWidth, m_rowTop[Rows] - GridY), Qt::white);

    const QString first = m_mode == Mode::Text ? uiText("Automatic color", "Automatic") : uiText("None color", "None");
    const QString more = uiText("More Colors", "More Colors...");
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < (merged(r) ? 1 : Columns); ++c) {
            const QRect cell = cellRect(r, c);
            const bool selected = sameCell(r, c, m_row, m_column);
            const QRect back = cell.adjusted(1, 1, -1, -1);
            if (selected) {
                p.setPen(SelectionPen);
                p.setBrush(SelectionBrush);
                p.drawRect(back.adjusted(0, 0, -1, -1));
            }
            p.setBrush(Qt::NoBrush);
            if (r == FirstRow || r == MoreColorsRow) {
                p.setPen(Qt::black);
                p.drawText(cell, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextHideMnemonic,
                           r == FirstRow ? first : more);
                if (r == FirstRow) {
                    // The first row is 23 pixels high, so the square is 11 pixels wide with a
                    // margin of 6 above and below.
                    const int side = cell.height() - 12;
                    p.setPen(QColor(192, 192, 192));
                    p.setBrush(m_mode == Mode::Text ? palette().color(QPalette::WindowText) : QColor(Qt::white));
                    p.drawRect(cell.left() + 6, cell.top() + 6, side - 1, side - 1);
                    p.setBrush(Qt::NoBrush);
                }
            } else if (r >= 2 && r <= 6) {
                p.setPen(QColor(192, 192, 192));
                p.setBrush(paletteColor(r - 2, c));
                p.drawRect(cell.adjusted(4, 4, -5, -5));
                // A brush left set would make the hover frame below fill the cell and cover its
                // swatch.
                p.setBrush(Qt::NoBrush);
            }
            if (!selected && sameCell(r, c, m_hoverRow, m_hoverColumn)) {
                p.setPen(QColor(192, 192, 192));
                p.drawRect(cell.adjusted(1, 1, -1, -1));
            }
        }
    }
}

void ColorPalettePopup::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(Qt::ArrowCursor);
    int row = -1, column = -1;
    if (!cellAt(e->position().toPoint(), &row, &column)) {
        row = column = -1;
    } else if (!selectable(row) || sameCell(row, column, m_hoverRow, m_hoverColumn)) {
        // Over a row that cannot be selected the last hover frame stays, so it does not flicker
        // between cells.
        return;
    } else if (sameCell(row, column, m_row, m_column)) {
        row = column = -1;   // the selected cell carries no hover frame
    }
    if (row != m_hoverRow || column != m_hoverColumn) {
        m_hoverRow = row;
        m_hoverColumn = column;
        update();
    }
}

void ColorPalettePopup::mousePressEvent(QMouseEvent *e)
{
    int row = -1, column = -1;
    // A popup also receives presses outside itself. Clearing m_ready first keeps choose() from
    // acting on anything that still arrives while the palette closes.
    if (!rect().contains(e->position().toPoint())) {
        m_ready = false;
        close();
        return;
    }
    if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), &row, &column) && selectable(row)) {
        m_row = row;
        m_column = column;
        m_hoverRow = m_hoverColumn = -1;
        update();
    }
}

void ColorPalettePopup::mouseReleaseEvent(QMouseEvent *e)
{
    int row = -1, column = -1;
    // The press has only moved the selection. Releasing over another cell chooses nothing and
    // leaves the palette open with the pressed cell selected.
    if (e->button() == Qt::LeftButton && cellAt(e->position().toPoint(), &row, &column)
        && sameCell(row, column, m_row, m_column))
        choose(m_row, m_column);
}

void ColorPalettePopup::keyPressEvent(QKeyEvent *e)
{
    int row = m_row, column = m_column;
    switch (e->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: choose(m_row, m_column); return;
    case Qt::Key_Left: column = qMax(0, column - 1); break;
    case Qt::Key_Right: column = qMin(Columns - 1, column + 1); break;
    case Qt::Key_Up:
        // Steps over rows that cannot be selected. Running off the top gives -1, which the range
        // check below turns into no move; the bound is tested first so that selectable() is not
        // asked about it.
        do
            --row;
        while (row >= 0 && !selectable(row));
        break;
    case Qt::Key_Down:
        do
            ++row;
        while (row < Rows && !selectable(row));
        break;
    default: QWidget::keyPressEvent(e); return;
    }
    if (row >= 0 && row < Rows) {
        m_row = row;
        m_column = merged(row) ? 0 : column;
        update();
    }
}

void ColorPalettePopup::choose(int row, int column)
{
    if (!m_ready || !selectable(row) || row < 0 || row >= Rows)
        return;
    if (row == FirstRow) {
        m_choice = QColor();
    } else if (row == MoreColorsRow) {
        // Must be set before hide(), whose hideEvent() would otherwise finish the palette and call
        // back before the dialog has an answer.
        m_inDialog = true;
        hide();
        const QColor start = m_current.isValid()
            ? m_current
            : (m_mode == Mode::Text ? palette().color(QPalette::WindowText) : QColor(Qt::white));
        std::optional<QColor> chosen;
        if (m_dialogs) {
            MessageBoxUpGuard up;
            chosen = m_dialogs->chooseColor(m_dialogParent, start);
        }
        m_inDialog = false;
        if (chosen && chosen->isValid())
            m_choice = *chosen;
    } else {
        m_choice = paletteColor(row - 2, column);
    }
    // For a swatch, close() hides the palette and so has already finished it, and the second call
    // returns at once. After the dialog the palette is already hidden and close() brings no hide
    // event, so finish() has to be called here. The object still exists then, because deletion on
    // close is deferred to the event loop.
    close();
    finish();
}

void ColorPalettePopup::hideEvent(QHideEvent *e)
{
    QWidget::hideEvent(e);
    // Hidden for the colour dialog, the palette has not closed yet.
    if (!m_inDialog)
        finish();
}

void ColorPalettePopup::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // A newer palette may have taken the place already and must stay registered. Clearing comes
    // before the callback, so that instance() no longer returns this palette while the callback
    // runs.
    if (current() == this)
        current() = nullptr;
    if (m_owner && m_closed)
        m_closed(m_choice);
}
