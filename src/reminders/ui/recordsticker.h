#pragma once

#include "reminders/stickergeometry.h"
#include "shell/colorvalue.h"
#include "shell/ui/recordwidget.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class AppContext;
class HeaderButton;
class HelpService;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class RecordTextViewer;

// A record pinned to the desktop: a frameless window without a taskbar entry in the record's
// colour, with a header (pin, category, close), the record's title (a click goes to the record)
// and its text read-only. The header moves it, the frame resizes it; its menu sets the colour,
// the transparency and whether it stays on top. It writes its colour, bounds, on-top state and
// transparency into the record's sticker columns whenever it or the program loses the focus after
// a change, and when it closes (then with S_Visible "N").
class RecordSticker : public StickerWidget<QWidget>
{
    Q_OBJECT
public:
    // `goTo` brings the record into view in the main window; `help` answers F1 (both may be
    // unset). Not owned.
    RecordSticker(AppContext &context, RecordKind kind, qint64 id, const HelpService *help = nullptr,
                  QWidget *parent = nullptr);
    ~RecordSticker() override;

    // StickerWindow
    RecordKind recordKind() const override { return m_kind; }
    qint64 recordId() const override { return m_id; }
    void translateTexts() override;
    // After a language switch the heading shows the whole category.
    void refreshAfterLanguageSwitch() override;

    void setGoTo(std::function<void()> goTo) { m_goTo = std::move(goTo); }
    // The colour dialog of "Custom..." (tests answer it); none: cancelled.
    using ColorChooser = std::function<std::optional<QColor>(QWidget *parent, const QColor &initial)>;
    void setColorChooser(ColorChooser chooser) { m_chooseColor = std::move(chooser); }

    // What the opener sets before showing it; none of these marks the sticker changed.
    void setStickerColor(ColorValue color);
    ColorValue stickerColor() const { return m_color; }
    void setStaysOnTop(bool onTop);
    bool staysOnTop() const { return m_onTop; }
    // Blending with an alpha value (1 to 254); none: opaque. Ignored where translucency does not work.
    void setAlpha(std::optional<int> alpha);
    std::optional<int> alpha() const { return m_alpha; }
    // The window's rectangle without marking the sticker changed.
    void place(const QRect &bounds);
    void setRecordTitle(const QString &title);
    QString recordTitle() const { return m_title; }
    RecordTextViewer *viewer() const { return m_viewer; }
    // The caption and the two labels again (after the title or the texts changed).
    void refreshLabels();

    // `StateChanged`: a change not yet written.
    bool isMarked() const { return m_marked; }
    // Writes the sticker columns (with S_Visible "N" when closing). A failure is reported once
    // until a write succeeds, and the sticker stays marked. True when nothing is left to write.
    bool saveState(bool closing);

    // From now on closing writes nothing: the program is ending and the sticker stays stored as open.
    void keepOpenWhenClosed() { m_keepOpen = true; }

    // The sticker's commands, as its menus and buttons run them.
    void chooseColor(int index);
    void chooseCustomColor();
    void setTransparencyLevel(int alpha);
    void toggleOnTop();
    void goTo();

    QMenu *stickerMenu() const { return m_menu; }
    QAction *transparencyItem() const { return m_transparencyItem; }
    QAction *transparencyLevelItem(int level) const;
    QAction *onTopItem() const { return m_onTopItem; }
    QAction *colorItem(int index) const;
    QLabel *categoryLabel() const { return m_category; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QString categoryCaption() const { return m_categoryCaption; }
    // The side a left press at `pos` would drag.
    StickerGeometry::Side resizeSide() const { return m_side; }

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void buildMenu();
    void layoutControls();
    void markChanged();
    void updateMenuTicks();
    void updatePin();
    bool inHeader(QPoint pos) const;
    void startMove(QPoint globalPos);

    AppContext &m_context;
    RecordKind m_kind;
    qint64 m_id;
    std::function<void()> m_goTo;
    ColorChooser m_chooseColor;
    QString m_title;
    QString m_categoryCaption;
    ColorValue m_color = 0;
    bool m_onTop = true;
    std::optional<int> m_alpha;
    bool m_opacityWorks = false;
    bool m_marked = false;
    bool m_placing = false;
    bool m_failureReported = false;
    bool m_keepOpen = false;
    QRect m_shownBounds;

    HeaderButton *m_pin = nullptr;
    HeaderButton *m_close = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_titleLabel = nullptr;
    RecordTextViewer *m_viewer = nullptr;
    QMenu *m_menu = nullptr;
    QMenu *m_colorMenu = nullptr;
    QMenu *m_transparencyMenu = nullptr;
    QAction *m_colorItems[11] = {};
    QAction *m_transparencyItem = nullptr;
    QAction *m_levelItems[5] = {};
    QActionGroup *m_levels = nullptr;
    QAction *m_onTopItem = nullptr;
    QAction *m_goToItem = nullptr;
    QAction *m_closeItem = nullptr;

    StickerGeometry::Side m_side = StickerGeometry::Side::None;
    bool m_resizing = false;
    // Moving with the pointer where the window system refuses to move the window itself.
    bool m_moving = false;
    QPoint m_moveOffset;
};
