/*
 * Drives an ImageButton with synthetic mouse, keyboard and accessibility actions and checks three
 * things: the look it reports, the pixels it draws and the number of clicks it emits. Each test
 * builds its own window and button, with a plain colour for each picture so that one pixel tells
 * which is drawn. The click handler records the look at the moment it runs, which shows that a
 * click is delivered before the button leaves its held or pressed look. Points at (10, 10) are on
 * the button, and (40, 25) is off it.
 */
#include "controls/imagebutton.h"

#include <QAccessible>
#include <QPainter>
#include <QtTest>

// The picture button's pictures and clicks, driven by the mouse and the keyboard.
class TestImageButton : public QObject
{
    Q_OBJECT
private slots:
    void leftClickRunsBeforeThePictureReturns();
    void pressMoveOffReleaseRunsNothing();
    void latchedButtonShowsNoHeldPicture();
    void rightPressShowsHeldAndRunsNothing();
    void leftOnlyIgnoresOtherButtons();
    void anyButtonClicks();
    void disabledPictureAndNudge();
    void keyboardAndAccessibility();
    void disabledRunsNothing();

private:
    // A shown window with one button and a recorder for its clicks. The window is the button's
    // parent and deletes it, so the raw pointer needs no cleanup.
    struct Fixture
    {
        QWidget window;
        ImageButton *button;
        int clicks = 0;
        // Starts as Normal, so a later Held or Pressed can only come from the click handler.
        ImageButton::Look lookWhileRunning = ImageButton::Look::Normal;
        explicit Fixture(bool latching = false)
        {
            window.resize(60, 40);
            button = new ImageButton(&window);
            button->move(10, 10);
            // Red is the normal picture, green the held one and blue the pressed one. Without
            // latching the third picture is null, and the button then cannot latch.
            QPixmap a(20, 20), b(20, 20), c(20, 20);
            a.fill(Qt::red);
            b.fill(Qt::green);
            c.fill(Qt::blue);
            button->setPictures(a, b, latching ? c : QPixmap());
            // Captures this, so the fixture has to stay where it was built for as long as the
            // button can emit.
            QObject::connect(button, &ImageButton::clicked, &window, [this] {
                ++clicks;
                lookWhileRunning = button->look();
            });
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    };
    // Renders the button and samples the middle of its 20 by 20 picture.
    static QColor shown(ImageButton *b) { return b->grab().toImage().pixelColor(10, 10); }
};

void TestImageButton::leftClickRunsBeforeThePictureReturns()
{
    Fixture f;
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.button->look(), ImageButton::Look::Held);
    QCOMPARE(shown(f.button), QColor(Qt::green));
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.clicks, 1);
    // The handler saw Held although the look is Normal by now: the signal comes first, the change
    // of picture after it.
    QCOMPARE(f.lookWhileRunning, ImageButton::Look::Held);
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
    QCOMPARE(shown(f.button), QColor(Qt::red));
    QCOMPARE(f.button->cursor().shape(), Qt::PointingHandCursor);
}

void TestImageButton::pressMoveOffReleaseRunsNothing()
{
    Fixture f;
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    // The point is beyond the 20 by 20 picture, so the release lands off the button and cancels
    // the click.
    QTest::mouseMove(f.button, QPoint(40, 25));
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(40, 25));
    QCOMPARE(f.clicks, 0);
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
}

void TestImageButton::latchedButtonShowsNoHeldPicture()
{
    Fixture f(true);
    f.button->setLatched(true);
    QCOMPARE(shown(f.button), QColor(Qt::blue));
    // A latched button keeps its pressed look while the mouse is down, where an unlatched one
    // would go to Held.
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.button->look(), ImageButton::Look::Pressed);
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(f.clicks, 1);
    QCOMPARE(f.lookWhileRunning, ImageButton::Look::Pressed);
    // The click does not toggle the latch; only setLatched changes it.
    QCOMPARE(f.button->look(), ImageButton::Look::Pressed);
    // The owner releases it; a button without a pressed picture never latches.
    f.button->setLatched(false);
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
    Fixture plain;
    plain.button->setLatched(true);
    QCOMPARE(plain.button->look(), ImageButton::Look::Normal);
}

void TestImageButton::rightPressShowsHeldAndRunsNothing()
{
    Fixture f;
    QTest::mousePress(f.button, Qt::RightButton, {}, QPoint(10, 10));
    // By default another mouse button gives the held look as well, but its release emits no click.
    QCOMPARE(f.button->look(), ImageButton::Look::Held);
    QTest::mouseRelease(f.button, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
    QCOMPARE(f.clicks, 0);
}

void TestImageButton::leftOnlyIgnoresOtherButtons()
{
    Fixture f;
    // Narrows which buttons give the held look, so a right press now changes nothing.
    f.button->setHeldBy(ImageButton::HeldBy::LeftButton);
    QTest::mousePress(f.button, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
    QTest::mouseRelease(f.button, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(f.clicks, 0);
}

void TestImageButton::anyButtonClicks()
{
    Fixture f;
    // Widens which buttons click; the held look already follows each of them by default.
    f.button->setClickBy(ImageButton::ClickBy::AnyButton);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
        QTest::mousePress(f.button, b, {}, QPoint(10, 10));
        QCOMPARE(f.button->look(), ImageButton::Look::Held);
        QTest::mouseRelease(f.button, b, {}, QPoint(10, 10));
    }
    QCOMPARE(f.clicks, 3);
    // The handler overwrites this on each click, so it speaks for the last one, the left button.
    QCOMPARE(f.lookWhileRunning, ImageButton::Look::Held);
    // Released off the button: nothing runs, the normal picture returns.
    QTest::mousePress(f.button, Qt::RightButton, {}, QPoint(10, 10));
    QTest::mouseRelease(f.button, Qt::RightButton, {}, QPoint(40, 25));
    QCOMPARE(f.clicks, 3);
    QCOMPARE(shown(f.button), QColor(Qt::red));
}

void TestImageButton::disabledPictureAndNudge()
{
    Fixture f;
    QPixmap grey(20, 20);
    grey.fill(Qt::gray);
    f.button->setDisabledPicture(grey);
    f.button->setEnabled(false);
    // Disabling swaps in the grey picture, and enabling brings the normal one back without setting
    // the pictures again.
    QCOMPARE(shown(f.button), QColor(Qt::gray));
    f.button->setEnabled(true);
    QCOMPARE(shown(f.button), QColor(Qt::red));

    // A nudging button draws its normal picture one pixel right and down while held, and
    // stays where it is.
    QPixmap dot(20, 20);
    dot.fill(Qt::transparent);
    // The temporary painter ends with this statement, so the pixmap is complete before the button
    // gets it. Only pixel (5, 5) is opaque, which lets a shift of one pixel show.
    QPainter(&dot).fillRect(QRect(5, 5, 1, 1), Qt::blue);
    // There is no held picture now, so the nudge is the only sign of being held.
    f.button->setPictures(dot, QPixmap());
    f.button->setNudges(true);
    const QPoint place = f.button->pos();
    QTest::mousePress(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    // Held, the dot moves from (5, 5) to (6, 6) in the drawing; pos() is compared below to show
    // that the widget itself did not move.
    QCOMPARE(f.button->grab().toImage().pixelColor(6, 6), QColor(Qt::blue));
    // Let go off the button, so the held state ends without a click.
    QTest::mouseRelease(f.button, Qt::LeftButton, {}, QPoint(40, 25));
    QCOMPARE(f.button->grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
    QCOMPARE(f.button->pos(), place);
    QCOMPARE(f.clicks, 0);
}

void TestImageButton::keyboardAndAccessibility()
{
    Fixture f(true);
    f.button->setHint(QStringLiteral("Bold (Ctrl+B)"));
    QCOMPARE(f.button->toolTip(), QStringLiteral("Bold (Ctrl+B)"));
    QVERIFY(f.button->focusPolicy() & Qt::TabFocus);
    // Both keys act like the mouse: held on the press, clicked on the release, two clicks in all.
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyPress(f.button, key);
        QCOMPARE(f.button->look(), ImageButton::Look::Held);
        QTest::keyRelease(f.button, key);
    }
    QCOMPARE(f.clicks, 2);
    QCOMPARE(f.lookWhileRunning, ImageButton::Look::Held);

    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(f.button);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Button);
    // The hint serves as both the tool tip and the accessible name.
    QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Bold (Ctrl+B)"));
    // This fixture has a pressed picture, and the button reports itself as checkable. The state is
    // asked for again after setLatched, since each call returns a fresh value.
    QVERIFY(a->state().checkable);
    f.button->setLatched(true);
    QVERIFY(a->state().checked);
    // A press from assistive technology goes through the same clicked signal, on a latched button
    // too, and makes the count 3.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(f.clicks, 3);
}

void TestImageButton::disabledRunsNothing()
{
    Fixture f;
    f.button->setEnabled(false);
    QTest::mouseClick(f.button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(f.button, Qt::Key_Space);
    QCOMPARE(f.clicks, 0);
    // look() still answers Normal for a disabled button.
    QCOMPARE(f.button->look(), ImageButton::Look::Normal);
}

QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
