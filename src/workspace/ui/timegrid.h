#pragma once

#include "workspace/timegridlayout.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QHash>
#include <QPixmap>

#include <functional>
#include <memory>
#include <optional>

class QTextLayout;

// The time grid: one day in half-hour slots under a day header, with the time ruler at the left
// and the day's events as boxes, painted by the widget itself. One event at a time is selected,
// or a range of slots dragged over. Events move and resize with the mouse in whole slots; the
// move handler writes the new times or refuses, and a refused event goes back.
class TimeGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int PictureSize = 14;
    // Overlapping events never grow narrower; the grid scrolls sideways instead.
    static constexpr int MinColumnWidth = 12;
    // The small picture an event shows (see timeGridPictures()), PictureSize square.
    static QPixmap picture(int index);

    explicit TimeGrid(QWidget *parent = nullptr);
    ~TimeGrid() override;

    // The day's events; the event selection is cleared, the selected slots stay.
    void setDay(QDate day, QList<TimeGridEvent> events);
    QDate day() const { return m_day; }
    const QList<TimeGridEvent> &events() const { return m_events; }
    const TimeGridLayout &layout() const { return m_layout; }

    // The first selected event; null when none is selected.
    const TimeGridEvent *selectedEvent() const;
    int selectedIndex() const { return m_selected; }
    // The last event with the ID becomes the only selected event and is scrolled into view;
    // false (and nothing changes) when no event has it.
    bool selectEvent(const QString &id);
    void clearEventSelection();
    // The selected time range: the start of its first slot and the end of its last on the shown
    // day; none when no slots are selected.
    std::optional<TimeGridSpan> selectedRange() const;
    void selectSlots(int first, int last);

    // Geometry in viewport coordinates, for painting, the mouse and tests.
    int headerHeight() const { return m_headerHeight; }
    int rulerWidth() const { return m_rulerWidth; }
    QRect slotRect(int slot) const;
    QRect eventRect(int index) const;
    // The index of the event under a viewport point (the one painted on top), -1 for none.
    int eventAt(const QPoint &pos) const;
    // Scrolls so that a time of day shows at the top of the slots.
    void scrollToTime(qint64 msOfDay);

    // Decides on a move or resize with the mouse: writes it and returns true, or refuses. It may
    // change the event's fields (the ID after a split); the times are set by the grid.
    using MoveHandler = std::function<bool(TimeGridEvent &event, Moment start, Moment finish)>;
    void setMoveHandler(MoveHandler handler) { m_moveHandler = std::move(handler); }

signals:
    // The event or slot selection changed; byEvent when an event was picked (or reselected).
    void selectionChanged(bool byEvent);
    void doubleClicked();
    // An event was dragged out of the grid; it went back to its place.
    void draggedOut(const QString &id);
    // Text was typed while slots (not an event) are selected: a new appointment's title.
    void typedOnSlots(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent *event) override;
    // Up and Down move the selected slot (Shift extends the range from where it started); Tab
    // and Shift+Tab step through the day's events and leave the grid after the last (first).
    // Text typed on selected slots, one or a range, is announced by typedOnSlots().
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Drag { None, Slots, MovePending, Move, ResizeTop, ResizeBottom };

    void applyFont();
    void relayout();
    void updateScrollBars();
    int contentWidth() const;
    int slotsLeft() const { return m_rulerWidth; }
    // Content y (0 at 00:00) in viewport coordinates and back.
    int viewY(int contentY) const;
    int contentY(int viewY) const;
    QRect boxRect(const TimeGridBox &box) const;
    void endDrag(bool apply);
    void selectIndex(int index);
    void scrollSlotIntoView(int slot);
    void paintHeader(QPainter &p, const QRect &rect) const;
    void paintRuler(QPainter &p, const QRect &rect) const;
    // Where the focus mark is drawn inside the slots' area `body`.
    // The viewport below the header and right of the ruler.
    QRect bodyRect() const;
    QRect focusMarkRect(const QRect &body) const;
    void updateFocusMark();
    void paintSlots(QPainter &p, const QRect &rect) const;
    struct TextRun
    {
        QRect rect; // relative to the box
        QString text;
        // Shaped when painted again: a repaint then only places the glyphs, as drawText() into
        // rect would; a day shown once is not shaped twice.
        bool painted = false;
        std::shared_ptr<QTextLayout> layout;
        qreal top = 0;
        bool clip = false; // the line reaches out of rect
    };
    // What a box of a size shows besides its background: the pictures and the elided lines.
    struct BoxContent
    {
        QSize size;
        int pictures = 0;
        int pictureTop = 0;
        QList<TextRun> runs;
    };
    BoxContent &boxContent(int index, QSize size) const;
    static void shape(TextRun &run, const QFont &font);
    const QString &timeText(const QTime &time) const;
    QString elided(const QString &text, int width) const;
    int advanceOf(const QString &text) const;
    const QStringList &captionLines(const QString &flat, int width, int lines) const;
    bool showsNothingAt(QStringView text, int width) const;
    void drawEventBox(QPainter &p, int index, const QRect &rect, bool selected, const QRect &clip) const;

    QDate m_day;
    QList<TimeGridEvent> m_events;
    QList<TimeGridBox> m_boxes;
    TimeGridLayout m_layout;
    int m_maxColumns = 1;
    int m_headerHeight = 20;
    int m_rulerWidth = 50;
    QFont m_hourFont;
    QString m_timeFormat;
    int m_narrowWidth = 0; // widths below this cannot hold an ellipsis
    int m_selected = -1;
    std::optional<std::pair<int, int>> m_slots; // first, last
    MoveHandler m_moveHandler;

    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    int m_pressSlot = 0;
    int m_anchorSlot = 0;
    int m_keyAnchor = -1; // the slot Shift+arrows extend from
    std::optional<TimeGridSpan> m_preview; // where the dragged event shows meanwhile
    bool m_scrolledToWork = false;

    // Laid out once per event and box size; emptied with the texts that the day's boxes share
    // whenever the events, their layout or the font change.
    mutable QList<BoxContent> m_content;
    mutable QHash<int, QString> m_timeTexts; // by time of day
    mutable QHash<QString, int> m_advances;
    mutable QHash<quint32, int> m_pairAdvances; // two ASCII characters, for the font's life
    mutable QHash<std::pair<QString, int>, QString> m_elided;
    struct CaptionKey
    {
        QString text;
        int width;
        int lines;
        friend bool operator==(const CaptionKey &, const CaptionKey &) = default;
        friend size_t qHash(const CaptionKey &k, size_t seed = 0) { return qHashMulti(seed, k.text, k.width, k.lines); }
    };
    mutable QHash<CaptionKey, QStringList> m_captionLines;
};
