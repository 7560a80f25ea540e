/*
 * Checks the menu style by its painted result. Once the style is installed for the application, a
 * test builds a small QMenu, render() shows it and grabs it as an image, and pixels or row heights
 * at positions taken from actionGeometry() are compared with the constants of MenuStyle. The last
 * test needs no menu and examines the icons themselves: that they draw something, and how they
 * answer for other sizes, screen densities and the disabled state.
 */
#include "shell/ui/menupictures.h"
#include "shell/ui/menustyle.h"

#include <QApplication>
#include <QMenu>
#include <QStyle>
#include <QStyleOption>
#include <QtTest>

// Looks at menus as they are painted: grabs the rendered menu and reads pixels.
class TestMenuStyle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void selectedAndPlainItems();
    void separatorLineCrossesStrip();
    void disabledLookOnlyWhereAsked();
    void itemHeights();
    void iconlessMenu();
    void everyPictureIsDrawn();

private:
    static QColor pixel(const QImage &image, QPoint p) { return image.pixelColor(p); }
};

// Qt Test runs this before the other slots, and they rely on the style it sets for the
// application.
void TestMenuStyle::initTestCase()
{
    installMenuStyle();
    QVERIFY(qobject_cast<MenuStyle *>(QApplication::style()));
    QVERIFY(QApplication::testAttribute(Qt::AA_DontUseNativeMenuBar));
}

namespace {
// Returns a null image if the menu is not exposed in time. The active action is set once the popup
// is up; nullptr leaves no item selected. Callers use actionGeometry() positions as image pixels,
// which holds on a screen with a device pixel ratio of 1.
QImage render(QMenu &menu, QAction *active = nullptr)
{
    menu.popup(QPoint(10, 10));
    if (!QTest::qWaitForWindowExposed(&menu))
        return {};
    menu.setActiveAction(active);
    QImage image = menu.grab().toImage();
    // Resets the ratio stored with the image; its pixels are not scaled.
    image.setDevicePixelRatio(1);
    return image;
}
} // namespace

void TestMenuStyle::selectedAndPlainItems()
{
    QMenu menu;
    QAction *find = menu.addAction(menuPicture(MenuPicture::Find), QStringLiteral("Find..."));
    find->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    QAction *hide = menu.addAction(menuPicture(MenuPicture::Hide), QStringLiteral("Hide"));
    const QImage image = render(menu, find);
    QVERIFY(!image.isNull());

    const QRect sel = menu.actionGeometry(find);
    // Selection: the frame on the outermost pixels, the pale fill inside, no strip.
    QCOMPARE(pixel(image, sel.topLeft()).rgb(), MenuStyle::SelectionFrame);
    // QRect::bottomRight() is the last pixel inside the row, not the one after it, so this hits
    // the frame.
    QCOMPARE(pixel(image, sel.bottomRight()).rgb(), MenuStyle::SelectionFrame);
    QCOMPARE(pixel(image, sel.topLeft() + QPoint(1, 1)).rgb(), MenuStyle::SelectionFill);
    // Column 21 is strip on a plain item, so the fill here shows that the selection covers the
    // strip. bottom() - 1 keeps the probe off the frame.
    QCOMPARE(pixel(image, QPoint(sel.left() + 21, sel.bottom() - 1)).rgb(), MenuStyle::SelectionFill);

    const QRect plain = menu.actionGeometry(hide);
    // Plain item: grey strip 22 pixels wide, white beyond it.
    QCOMPARE(pixel(image, QPoint(plain.left(), plain.top())).rgb(), MenuStyle::Strip);
    QCOMPARE(pixel(image, QPoint(plain.left() + 21, plain.bottom())).rgb(), MenuStyle::Strip);
    QCOMPARE(pixel(image, QPoint(plain.left() + 22, plain.top())).rgb(), MenuStyle::ItemBackground);
    QCOMPARE(pixel(image, QPoint(plain.right(), plain.bottom())).rgb(), MenuStyle::ItemBackground);

    // The shortcut text ends 5 pixels before the right edge: dark pixels inside the last ~40 pixels
    // of the selected row, none in the 5-pixel gap.
    bool inkNearRight = false;
    // The frame rows are left out so that they cannot count as ink. The limit of 100 also accepts
    // text pixels lightened by antialiasing.
    for (int x = sel.right() - 40; x <= sel.right() - 5; ++x)
        for (int y = sel.top() + 2; y < sel.bottom() - 1; ++y)
            inkNearRight |= qGray(image.pixel(x, y)) < 100;
    QVERIFY(inkNearRight);
    // Checks the four columns from right - 4 to right - 1; the fifth pixel of the gap is the frame
    // at right.
    for (int x = sel.right() - 4; x < sel.right(); ++x)
        for (int y = sel.top() + 1; y < sel.bottom(); ++y)
            QCOMPARE(image.pixel(x, y), MenuStyle::SelectionFill);
}

void TestMenuStyle::separatorLineCrossesStrip()
{
    QMenu menu;
    menu.addAction(QStringLiteral("One"));
    QAction *separator = menu.addSeparator();
    menu.addAction(QStringLiteral("Two"));
    const QImage image = render(menu);
    const QRect r = menu.actionGeometry(separator);
    QCOMPARE(r.height(), MenuStyle::SeparatorHeight);
    // The probes at y - 2 must stay inside the row, so SeparatorHeight has to be at least 4: with
    // 4, y is top + 2 and y - 2 is top.
    const int y = r.top() + r.height() / 2;
    QCOMPARE(pixel(image, QPoint(r.left(), y)).rgb(), MenuStyle::Line);
    QCOMPARE(pixel(image, QPoint(r.right(), y)).rgb(), MenuStyle::Line);
    // Off the line the row looks like a plain item: strip at column 5, white at column 40.
    QCOMPARE(pixel(image, QPoint(r.left() + 5, y - 2)).rgb(), MenuStyle::Strip);
    QCOMPARE(pixel(image, QPoint(r.left() + 40, y - 2)).rgb(), MenuStyle::ItemBackground);
}

void TestMenuStyle::disabledLookOnlyWhereAsked()
{
    QMenu menu;
    QAction *cut = menu.addAction(menuPicture(MenuPicture::Cut), QStringLiteral("Cut"));
    // Both items are disabled and share picture and caption. This call is the one difference, so a
    // different shade must come from it.
    MenuStyle::setDisabledLook(cut);
    cut->setEnabled(false);
    QAction *other = menu.addAction(menuPicture(MenuPicture::Cut), QStringLiteral("Cut"));
    other->setEnabled(false);
    const QImage image = render(menu);

    // Finds the lowest grey value from CaptionLeft to the right, so that the picture is left out.
    // It starts at 255, white, and can just go down.
    auto darkest = [&](QAction *action) {
        const QRect r = menu.actionGeometry(action);
        int darkest = 255;
        for (int x = r.left() + MenuStyle::CaptionLeft; x < r.right(); ++x)
            for (int y = r.top(); y <= r.bottom(); ++y)
                darkest = qMin(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    // Silver caption on the item with the disabled look, black on the other.
    QVERIFY2(darkest(cut) >= 150, qPrintable(QString::number(darkest(cut))));
    // Antialiased strokes may not reach pure black, hence a limit of 60 and not 0.
    QVERIFY(darkest(other) < 60);
    // The picture keeps its colours: the strip area holds pixels that are neither strip nor white.
    const QRect r = menu.actionGeometry(cut);
    // Scans the 20x20 square that starts two pixels in from the item's corner; one pixel that
    // differs from Strip is enough.
    bool picture = false;
    for (int x = r.left() + 2; x < r.left() + 22; ++x)
        for (int y = r.top() + 2; y < r.top() + 22; ++y)
            picture |= image.pixel(x, y) != MenuStyle::Strip;
    QVERIFY(picture);
}

void TestMenuStyle::itemHeights()
{
    QMenu menu;
    QAction *item = menu.addAction(menuPicture(MenuPicture::New), QStringLiteral("New"));
    // The popup is what counts here, not the image: the height is read from the menu as laid out
    // on screen.
    render(menu);
    QCOMPARE(menu.actionGeometry(item).height(), MenuStyle::ItemHeight);
}

void TestMenuStyle::iconlessMenu()
{
    QMenu menu;
    MenuStyle::setIconless(&menu);
    QAction *item = menu.addAction(QStringLiteral("Go to today"));
    const QImage image = render(menu);
    const QRect r = menu.actionGeometry(item);
    QCOMPARE(r.height(), MenuStyle::IconlessItemHeight);
    // Column 3 would be strip in a menu with icons.
    QCOMPARE(pixel(image, QPoint(r.left() + 3, r.top() + 1)).rgb(), MenuStyle::ItemBackground);
    // The same menu is rendered again with the item active. The old r still serves, as selecting
    // an item does not move it.
    const QImage selected = render(menu, item);
    QCOMPARE(pixel(selected, r.topLeft()).rgb(), MenuStyle::SelectionFrame);
    QCOMPARE(pixel(selected, r.topLeft() + QPoint(3, 3)).rgb(), MenuStyle::SelectionFill);
}

void TestMenuStyle::everyPictureIsDrawn()
{
    // The indexes have gaps, for example at 8 and 14, so they are listed one by one. A new picture
    // is not covered until its index is added here.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 18, 19, 20, 21, 22, 23, 27, 28, 29, 30, 31,
                      32, 40, 41, 42, 43, 44, 45}) {
        const QImage image = menuPicture(index).pixmap(20, 20).toImage();
        bool painted = false;
        // A picture that draws nothing stays fully transparent, so the first pixel with an alpha
        // above 0 ends both loops.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(painted, qPrintable(QString::number(index)));
    }
    // Drawn when first shown, yet answering as a picture of two scales does, in every mode.
    const QIcon picture = menuPicture(MenuPicture::Delete);
    QCOMPARE(picture.availableSizes(), (QList<QSize>{{20, 20}, {40, 40}}));
    // 16 is not among the available sizes, yet the request is met exactly and not rounded up to
    // 20.
    QCOMPARE(picture.actualSize(QSize(16, 16)), QSize(16, 16));
    const QPixmap normal = picture.pixmap(20, 20);
    QCOMPARE(normal.size(), QSize(20, 20));
    QStyleOption option;
    option.palette = QApplication::palette();
    // On a screen of twice the density the picture drawn at twice the size.
    const QPixmap sharp = picture.pixmap(QSize(20, 20), 2.0);
    // QPixmap::size() counts device pixels: 20 x 2.0 = 40.
    QCOMPARE(sharp.size(), QSize(40, 40));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    const QImage disabled = picture.pixmap(20, 20, QIcon::Disabled).toImage();
    // Without this check the next one would also pass if the style handed back the normal picture
    // unchanged.
    QVERIFY(disabled != normal.toImage());
    QCOMPARE(disabled, QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option).toImage());
}

QTEST_MAIN(TestMenuStyle)
#include "tst_menustyle.moc"
