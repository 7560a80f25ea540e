#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class OptionsDialogs;

// The one colour palette of the program: a small borderless pop-up below a Font Color or
// Highlight button. Row 0 is "Automatic" (text) or "None" (highlight), rows 2 to 6 the 40
// colours, row 8 "More Colors..." (the colour dialog); rows 1 and 7 only separate. A press
// outside closes it without a choice. On closing it hands the choice, if any, to its owner's
// callback; an owner destroyed meanwhile is skipped.
class ColorPalettePopup : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { Text, Highlight };
    // A choice: an invalid colour is "Automatic" or "None".
    using Closed = std::function<void(std::optional<QColor> choice)>;

    static constexpr int Columns = 8;
    static constexpr int Rows = 9;
    static constexpr int FirstRow = 0;
    static constexpr int MoreColorsRow = 8;
    // The 40 colours, row by row (palette rows 2 to 6).
    static QColor paletteColor(int row, int column);

    // Closes an open palette without a choice, then opens the palette for `owner` below `button`,
    // starting on `current`. `dialogs` (not owned) runs the colour dialog.
    static ColorPalettePopup *open(QWidget *button, Mode mode, const QColor &current, QObject *owner,
                                   OptionsDialogs *dialogs, Closed closed);
    // The open palette, or null.
    static ColorPalettePopup *instance();

    Mode mode() const { return m_mode; }
    int selectedRow() const { return m_row; }
    int selectedColumn() const { return m_column; }
    // The cell rectangle in the pop-up's coordinates (merged rows span the grid).
    QRect cellRect(int row, int column) const;
    // What a click on a cell does; rows 1 and 7 do nothing.
    void choose(int row, int column);

    QSize sizeHint() const override { return QSize(160, 157); }

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    ColorPalettePopup(Mode mode, const QColor &current, QObject *owner, OptionsDialogs *dialogs, Closed closed);
    void preselect(const QColor &current);
    bool cellAt(const QPoint &pos, int *row, int *column) const;
    static bool selectable(int row) { return row != 1 && row != 7; }
    bool sameCell(int row, int column, int otherRow, int otherColumn) const;
    void finish();

    Mode m_mode;
    QColor m_current;
    QPointer<QObject> m_owner;
    OptionsDialogs *m_dialogs;
    QPointer<QWidget> m_dialogParent;
    Closed m_closed;
    std::optional<QColor> m_choice;
    int m_row = 0;
    int m_column = 0;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
    int m_rowTop[Rows + 1] = {};
    bool m_ready = false;
    bool m_inDialog = false;
    bool m_finished = false;
};
