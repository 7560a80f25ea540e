/*
 * Draws menus and menu bars itself and leaves the remaining elements to the base style. Qt first
 * asks sizeFromContents, pixelMetric and styleHint for sizes and behaviour, then calls drawControl
 * and drawPrimitive, which paint into the resulting rectangles. The measuring and the painting
 * therefore depend on the same offsets and have to change together. Exceptions for single menus
 * and actions travel as dynamic properties, written by the two static setters and read back when
 * an item is measured or painted.
 */
#include "shell/ui/menustyle.h"

#include "shell/ui/menupictures.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {
// Names of dynamic properties. One that was never set reads as false, so menus and actions have
// the normal look by default.
const char *const IconlessProperty = "ambrellIconlessMenu";
const char *const DisabledLookProperty = "ambrellDisabledLook";

bool isIconless(const QWidget *widget)
{
    return widget && widget->property(IconlessProperty).toBool();
}

// The action a menu item option stands for; the option itself does not carry it.
const QAction *actionOf(const QStyleOption *option, const QWidget *widget)
{
    // Found by position: the menu is asked which action lies at the centre of the item's
    // rectangle. The result is null when the widget is not a QMenu or no action is there, so
    // callers must check it.
    const auto *menu = qobject_cast<const QMenu *>(widget);
    return menu ? menu->actionAt(option->rect.center()) : nullptr;
}

// A rectangle filled with a one-pixel frame on its outermost pixels.
void fillFramed(QPainter *painter, const QRect &rect, QRgb fill, QRgb frame)
{
    painter->fillRect(rect, QColor::fromRgb(fill));
    if (frame != fill) {
        painter->setPen(QColor::fromRgb(frame));
        painter->setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence the
        // -1. For a 100 x 23 item the frame lies on columns 0 and 99 and rows 0 and 22.
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
}
} // namespace

// The proxy takes ownership of the base style. Fusion is the default on every platform.
MenuStyle::MenuStyle(QStyle *base) : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion"))) {}

// Set this before the menu is laid out: the mark changes the item sizes as well as the painting,
// and setting it does not start a new layout.
void MenuStyle::setIconless(QMenu *menu) { menu->setProperty(IconlessProperty, true); }

// The mark belongs to the action, so it applies in every menu that contains the action.
void MenuStyle::setDisabledLook(QAction *action) { action->setProperty(DisabledLookProperty, true); }

void MenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                            const QWidget *widget) const
{
    switch (element) {
    case CE_MenuItem:
        drawMenuItem(option, painter, widget);
        return;
    case CE_MenuBarItem:
        drawMenuBarItem(option, painter);
        return;
    case CE_MenuBarEmptyArea:
    case CE_MenuEmptyArea:
        painter->fillRect(option->rect, QColor::fromRgb(element == CE_MenuBarEmptyArea ? Strip : ItemBackground));
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
    }
}

void MenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenuBar:
        painter->fillRect(option->rect, QColor::fromRgb(Strip));
        return;
    case PE_PanelMenu:
        painter->fillRect(option->rect, QColor::fromRgb(ItemBackground));
        return;
    // This frame is one pixel wide, the width that pixelMetric reports as PM_MenuPanelWidth.
    case PE_FrameMenu:
        painter->setPen(QColor::fromRgb(Line));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

// Paints from back to front: background, strip, picture, caption, shortcut, submenu arrow. Every
// return after save() needs its own restore().
void MenuStyle::drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    const QRect r = item->rect;
    const bool iconless = isIconless(widget);
    painter->save();

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        fillFramed(painter, r, ItemBackground, ItemBackground);
        // The strip is painted behind separators too, so that it runs unbroken down the menu; the
        // line then crosses it.
        if (!iconless)
            painter->fillRect(QRect(r.left(), r.top(), StripWidth, r.height()), QColor::fromRgb(Strip));
        const int y = r.top() + r.height() / 2;
        painter->setPen(QColor::fromRgb(Line));
        painter->drawLine(r.left(), y, r.right(), y);
        painter->restore();
        return;
    }
    if (item->menuItemType == QStyleOptionMenuItem::EmptyArea || item->menuItemType == QStyleOptionMenuItem::Margin) {
        painter->fillRect(r, QColor::fromRgb(ItemBackground));
        painter->restore();
        return;
    }

    const bool selected = item->state & State_Selected;
    if (selected) {
        // The selection replaces the strip as well and spans the whole width. It does not depend
        // on the item being enabled.
        fillFramed(painter, r, SelectionFill, SelectionFrame);
    } else {
        fillFramed(painter, r, ItemBackground, ItemBackground);
        if (!iconless)
            painter->fillRect(QRect(r.left(), r.top(), StripWidth, r.height()), QColor::fromRgb(Strip));
    }

    // The picture keeps its normal look whether the item is enabled or not. A checked item
    // (the language in use) shows the check picture in place of its own.
    if (!iconless) {
        QIcon icon = item->icon;
        if (item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked)
            icon = menuPicture(MenuPicture::Check);
        if (!icon.isNull()) {
            // The picture of a selected item moves one pixel up and left. At offset 2 it ends at
            // 22, exactly the strip's width.
            const int offset = selected ? 1 : 2;
            // Requested at the ratio of the paint device, so a screen with ratio 2 gets 40 pixels
            // for the 20 x 20 area. No icon mode is passed, so the normal one is used for disabled
            // items too.
            const QPixmap picture = icon.pixmap(QSize(20, 20), painter->device()->devicePixelRatioF());
            painter->drawPixmap(QRect(r.left() + offset, r.top() + offset, 20, 20), picture);
        }
    }

    const QAction *action = actionOf(option, widget);
    // Silver needs all three: the item is disabled, its action was found, and the action carries
    // the mark. Otherwise the caption is black.
    const bool greyed = !(item->state & State_Enabled) && action && action->property(DisabledLookProperty).toBool();
    painter->setPen(QColor::fromRgb(greyed ? DisabledText : 0xff000000));
    painter->setFont(item->font);

    QString caption = item->text;
    QString shortcut;
    // Qt passes caption and shortcut in one text, separated by a tab: "Copy", tab, "Ctrl+C"
    // becomes the caption "Copy" and the shortcut "Ctrl+C".
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        shortcut = caption.mid(tab + 1);
        caption.truncate(tab);
    }
    const int left = r.left() + (iconless ? IconlessCaptionLeft : CaptionLeft);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter->drawText(QRect(left, r.top(), r.right() + 1 - left, r.height()), flags, caption);
    if (!shortcut.isEmpty()) {
        const int w = painter->fontMetrics().horizontalAdvance(shortcut);
        // right() is the last pixel inside the rectangle, so right() + 1 is its edge. In an item
        // 200 wide, a 40 pixel shortcut starts at 155 and ends at 195, 5 before the edge.
        painter->drawText(QRect(r.right() + 1 - ShortcutRightGap - w, r.top(), w + ShortcutRightGap, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shortcut);
    }

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        // A small arrow at the right edge says that the item opens another menu.
        const int cx = r.right() - 8;
        const int cy = r.center().y();
        // With the right edge at 199, the arrow's base is at 189 and its tip at 193, within the
        // space at the right of the caption that sizeFromContents widens for submenus.
        const QPoint arrow[3] = {QPoint(cx - 2, cy - 4), QPoint(cx + 2, cy), QPoint(cx - 2, cy + 4)};
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0));
        painter->drawPolygon(arrow, 3);
    }
    painter->restore();
}

void MenuStyle::drawMenuBarItem(const QStyleOption *option, QPainter *painter) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return;
    painter->save();
    // Sunken marks the title whose menu is open, so it keeps its white, framed look while the menu
    // shows.
    const bool selected = (item->state & State_Selected) || (item->state & State_Sunken);
    if (selected)
        fillFramed(painter, item->rect, ItemBackground, Line);
    else
        fillFramed(painter, item->rect, Strip, Strip);
    painter->setPen(QColor(0, 0, 0));
    painter->setFont(item->font);
    painter->drawText(item->rect, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, item->text);
    painter->restore();
}

QSize MenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                  const QWidget *widget) const
{
    if (type != CT_MenuItem)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item)
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    // Only the height matters here, since the menu stretches its items to the widest one. At
    // height 8 the line is drawn 4 below the top.
    if (item->menuItemType == QStyleOptionMenuItem::Separator)
        return QSize(StripWidth, SeparatorHeight);

    // The menu adds the widest shortcut text itself; this is the caption part.
    QString caption = item->text;
    const qsizetype tab = caption.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        caption.truncate(tab);
    const QFontMetrics metrics(item->font);
    // The mnemonic marks are not drawn as characters, so they must not add to the width.
    const int captionWidth = metrics.horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    // 2 + 15 is the 17 of IconlessCaptionLeft, where drawMenuItem starts the caption; 7 remain
    // free at the right.
    if (isIconless(widget))
        return QSize(2 + 15 + captionWidth + 7, IconlessItemHeight);
    // A 50 pixel caption gives a width of 92. It is drawn from 30 to 80, which leaves 12 at the
    // right, or 24 with the addition for a submenu arrow.
    int width = 20 + 15 + captionWidth + 7;
    if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
        width += 12;
    return QSize(width, ItemHeight);
}

// With the margins at zero, items touch each other and the menu's frame, so strip and selection
// show no gaps.
int MenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuPanelWidth:
        return 1;
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_MenuBarVMargin:
    case PM_MenuBarPanelWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int MenuStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_Menu_AllowActiveAndDisabled:
        // A disabled Cut still shows the selection when the mouse is on it.
        return 1;
    case SH_MenuBar_AltKeyNavigation:
        // Pressing Alt on its own moves the keyboard to the menu bar.
        return 1;
    case SH_Menu_Scrollable:
        // A menu taller than the screen (thousands of stored addresses) scrolls, one column.
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Call this before any window is built, because a menu bar decides at its creation whether to be
// native. A further call finds the style in place and does not replace it; the application owns
// the style.
void installMenuStyle()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, true);
    if (!qobject_cast<MenuStyle *>(QApplication::style()))
        QApplication::setStyle(new MenuStyle);
}
