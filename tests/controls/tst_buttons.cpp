/*
 * Exercises the painted buttons (dialog, section, tab and picture) and the caption functions they
 * are labelled with, through real Qt events and pixel checks. Behaviour tests build a window, send
 * mouse or key events straight to a widget and compare the running click totals of signal spies,
 * so each expected count includes the clicks made earlier in the same test. Drawing tests skip the
 * window: they grab an unshown button into an image and compare exact colours at fixed
 * coordinates. Small helpers create the events, the test glyph and a ready-made dialog, and
 * table-driven tests read their rows from the slot with the same name plus _data.
 */
#include "controls/core/caption.h"
#include "controls/dialogbutton.h"
#include "controls/sectionbutton.h"
#include "controls/tabbutton.h"

#include "controls/picturebutton.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Delivers one mouse event directly to the widget, with no press-release pairing, so a test can
// put a leave or a double-click between the two halves of a click.
void sendMouse(QWidget *w, QEvent::Type type, Qt::MouseButton button = Qt::LeftButton)
{
    // The centre keeps the event inside the widget at any size: an 85 x 25 button gets (42.5,
    // 12.5).
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    // Qt's event carries both the button that changed and the buttons still held. On a release the
    // changed button is no longer held, hence NoButton there, while a press or double-click lists
    // it in both places.
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    // sendEvent returns after the widget has handled the event, so the caller can check its state
    // on the next line without running the event loop.
    QCoreApplication::sendEvent(w, &e);
}

// Simulates the pointer entering or leaving without moving the real cursor. The state stays with
// the button until the opposite call, so later grabs in the same test still see it.
void hover(QWidget *w, bool inside)
{
    if (inside) {
        const QPointF pos(1, 1);
        QEnterEvent e(pos, pos, w->mapToGlobal(pos));
        QCoreApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(w, &e);
    }
}

// Searches for an exact match, so pixels blended by antialiasing do not count; text in a colour is
// found only if at least one of its pixels has that pure colour. Useful for captions, whose pixel
// positions depend on the font.
bool imageHasColor(const QImage &img, QColor c, QRect area = {})
{
    // A default QRect is null and stands for the whole image. The loops below include right() and
    // bottom(), which in QRect are the last pixels inside, not one past them.
    if (area.isNull())
        area = img.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

// Builds a one-colour glyph whose bottom-left pixel differs. RGB32 has no alpha channel, so a
// button can learn what to leave out only from that pixel's colour.
QImage glyphImage(QSize size, QColor color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    img.setPixelColor(0, size.height() - 1, Qt::blue); // the transparent colour
    return img;
}

// A window of the usual dialog shape: a line edit, a check box, OK (default), Cancel, Other.
struct DialogFixture
{
    // Declaration order matters here: the dialog must exist before the children that take it as
    // parent, and the buttons before the spies that connect to them. Destruction runs backwards,
    // so the spies go first and the dialog then deletes its children; the raw pointers own
    // nothing.
    std::unique_ptr<QDialog> dialog = std::make_unique<QDialog>();
    QLineEdit *edit = new QLineEdit(dialog.get());
    QCheckBox *check = new QCheckBox(QStringLiteral("Check"), dialog.get());
    DialogButton *ok = new DialogButton(QStringLiteral("OK"), dialog.get());
    DialogButton *cancel = new DialogButton(QStringLiteral("Cancel"), dialog.get());
    DialogButton *other = new DialogButton(QStringLiteral("&Save"), dialog.get());
    QSignalSpy okSpy{ok, &DialogButton::clicked};
    QSignalSpy cancelSpy{cancel, &DialogButton::clicked};
    QSignalSpy otherSpy{other, &DialogButton::clicked};

    DialogFixture()
    {
        auto *layout = new QVBoxLayout(dialog.get());
        // The casts give the braced list a single element type, which the loop needs to deduce it.
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(check), static_cast<QWidget *>(ok),
                           static_cast<QWidget *>(cancel), static_cast<QWidget *>(other)})
            layout->addWidget(w);
        // No modal result is set here, so clicking OK or Cancel only raises the spy counts and
        // leaves the dialog open; modalResultEndsDialog sets the results itself.
        ok->setDefault(true);
        cancel->setCancel(true);
        dialog->show();
        dialog->activateWindow();
        // Focus takes effect only in the active window, so tests that call setFocus depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
    }
};

} // namespace

// Qt Test runs the private slots as separate tests, and each builds its own widgets, so no state
// passes from one to the next.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void captionRules_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shown");
        // Index into the shown text, not the raw caption: -1 means no underline, and an index
        // equal to the text's length, as for "Save&", points past the last character, so nothing
        // is drawn.
        QTest::addColumn<int>("underline");
        QTest::addColumn<QString>("accelerator");
        QTest::addColumn<QString>("title"); // the caption as a window's title

        QTest::newRow("first letter") << "&Save" << "Save" << 0 << "S" << "Save";
        QTest::newRow("inner letter") << "Sa&ve" << "Save" << 2 << "v" << "Save";
        QTest::newRow("none") << "Save" << "Save" << -1 << "" << "Save";
        QTest::newRow("trailing") << "Save&" << "Save" << 4 << "" << "Save";
        // The doubled && becomes one literal & at index 1 of "R&D &Go", and that is the underline
        // index expected. The accelerator still comes from the later single &, giving G. The shown
        // text keeps that single &, while the window title drops it.
        QTest::newRow("doubled is literal") << "R&&D &Go" << "R&D &Go" << 1 << "G" << "R&D Go";
        // As a title the caption loses its trailing dots as well as the marker; on the button the
        // dots stay.
        QTest::newRow("menu item") << "&Save Password Key..." << "Save Password Key..." << 0 << "S"
                                   << "Save Password Key";
    }

    void captionRules()
    {
        QFETCH(QString, caption);
        QFETCH(QString, shown);
        QFETCH(int, underline);
        QFETCH(QString, accelerator);
        QFETCH(QString, title);
        QCOMPARE(caption::shownText(caption), shown);
        QCOMPARE(caption::windowTitle(caption), title);
        QCOMPARE(caption::underlineIndex(caption), underline);
        // A null QChar turned into a QString gives a string of length one, not an empty one, so
        // the missing accelerator is mapped to QString() before the comparison.
        QCOMPARE(caption::accelerator(caption).isNull() ? QString() : QString(caption::accelerator(caption)), accelerator);
        // Rows without an accelerator have no letter to match; for the others both cases of the
        // letter must match.
        if (!accelerator.isEmpty()) {
            QVERIFY(caption::matchesAccelerator(caption, accelerator.toLower()));
            QVERIFY(caption::matchesAccelerator(caption, accelerator.toUpper()));
        }
    }

    void clicksByMouseAndKey()
    {
        QWidget window;
        auto *button = new DialogButton(QStringLiteral("Go"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The spy is never cleared, so the counts below are totals: 1 after the first click, 3
        // after the double-click, 4 after Space and 5 after the mixed key release.
        QSignalSpy spy(button, &PaintedButton::clicked);

        sendMouse(button, QEvent::MouseButtonPress);
        QVERIFY(button->isDowned());
        QVERIFY(button->hasFocus());
        sendMouse(button, QEvent::MouseButtonRelease);
        QCOMPARE(spy.count(), 1);

        // Double-click: the first press and release, then the double-click itself.
        sendMouse(button, QEvent::MouseButtonPress);
        sendMouse(button, QEvent::MouseButtonRelease);
        // The double-click event takes the place of a second press. If the button ignored it, the
        // release after it would have nothing to complete and the total would stop at 2.
        sendMouse(button, QEvent::MouseButtonDblClick);
        sendMouse(button, QEvent::MouseButtonRelease);
        QCOMPARE(spy.count(), 3);

        // A press that leaves the button is cancelled; coming back does not press it again.
        hover(button, true);
        sendMouse(button, QEvent::MouseButtonPress);
        hover(button, false);
        hover(button, true);
        sendMouse(button, QEvent::MouseButtonRelease);
        QCOMPARE(spy.count(), 3);

        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(spy.count(), 4);
        // Any key release while held clicks.
        QTest::keyPress(button, Qt::Key_Space);
        // Space set the held state, and the release of a different key completes the click, so the
        // button must not compare the released key with the pressed one.
        QTest::keyRelease(button, Qt::Key_A);
        QCOMPARE(spy.count(), 5);

        // Only the left button clicks: a full right press and release leaves the total at 5.
        sendMouse(button, QEvent::MouseButtonPress, Qt::RightButton);
        sendMouse(button, QEvent::MouseButtonRelease, Qt::RightButton);
        QCOMPARE(spy.count(), 5);
    }

    void disabledTakesNoClick_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("dialog button") << 0;
        QTest::newRow("section button") << 1;
    }

    void disabledTakesNoClick()
    {
        QFETCH(int, kind);
        QWidget window;
        auto *edit = new QLineEdit(&window);
        // The row's number selects the class. Both are handled through PaintedButton, so one body
        // checks the shared rule for the two of them.
        PaintedButton *button = kind == 0 ? static_cast<PaintedButton *>(new DialogButton(QStringLiteral("&Go"), &window))
                                          : new SectionButton(QStringLiteral("&Go"), &window);
        // There is no layout, so the button is moved below the line edit to keep the two from
        // overlapping at the origin.
        button->move(0, 40);
        button->setEnabled(false);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        QSignalSpy spy(button, &PaintedButton::clicked);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(edit->hasFocus()); // no focus taken by the mouse
        sendMouse(button, QEvent::MouseButtonDblClick);
        button->setFocus(); // the window of a disabled button still takes the focus
        // Three keyboard routes are tried on the disabled button: Space, Return and its own Alt
        // accelerator. None may add a click.
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::keyClick(button, Qt::Key_G, Qt::AltModifier);
        QCOMPARE(spy.count(), 0);

        // The counter-check: the same key clicks once the button is enabled, which shows that the
        // zero above came from the disabled state and not from events that never arrived.
        button->setEnabled(true);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(spy.count(), 1);
    }

    void enterAndEscape()
    {
        DialogFixture f;
        f.edit->setFocus();
        // The key goes to the line edit, yet the click is expected on the default button, so Enter
        // has to travel on from the field to OK. The keypad Enter is a separate key code and is
        // checked on its own.
        QTest::keyClick(f.edit, Qt::Key_Return);
        QCOMPARE(f.okSpy.count(), 1);
        QTest::keyClick(f.edit, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.okSpy.count(), 2);
        QTest::keyClick(f.edit, Qt::Key_Escape);
        QCOMPARE(f.cancelSpy.count(), 1);

        // Enter and Space click the focused button, never the default one in its place.
        f.other->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.other, Qt::Key_Return);
        QTest::keyClick(f.other, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClick(f.other, Qt::Key_Space);
        QCOMPARE(f.otherSpy.count(), 3);
        f.cancel->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(f.cancel, Qt::Key_Return);
        QCOMPARE(f.cancelSpy.count(), 2);
        // OK still has only the two clicks made from the line edit, so Return on Save or Cancel
        // did not also trigger the default button.
        QCOMPARE(f.okSpy.count(), 2);

        // Without an enabled default button, Enter in a field clicks nothing.
        f.ok->setEnabled(false);
        QTest::keyClick(f.edit, Qt::Key_Return);
        QCOMPARE(f.okSpy.count(), 2);
        QVERIFY(f.dialog->isVisible());
    }

    // A disabled Cancel must swallow Esc. QDialog rejects itself on that key by default, so merely
    // not clicking would still let the dialog close.
    void disabledCancelBlocksEscape()
    {
        DialogFixture f;
        f.cancel->setEnabled(false);
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Escape);
        QTest::keyClick(f.check, Qt::Key_Escape);
        QCOMPARE(f.cancelSpy.count(), 0);
        QVERIFY(f.dialog->isVisible()); // the dialog's own Esc did not reject it either
        // 0 is Rejected but also the value a new dialog starts with, so this line alone could not
        // tell a rejected dialog from an untouched one; the visibility check above does that.
        QCOMPARE(f.dialog->result(), 0);
    }

    // The window is a plain QWidget, without QDialog's own key handling, so the cancel button has
    // to receive Esc from the field with no help from a dialog.
    void escapeReachesOrdinaryWindow()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        auto *close = new DialogButton(QStringLiteral("Close"), &window);
        close->move(0, 40);
        close->setCancel(true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy spy(close, &PaintedButton::clicked);
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(spy.count(), 1);
    }

    // Rejected is 0: the Cancel of a dialog built on modal results ends it as OK's Accepted does.
    void modalResultEndsDialog_data()
    {
        QTest::addColumn<bool>("onCancel");
        QTest::addColumn<int>("key");
        QTest::newRow("Enter in a field: OK") << false << int(Qt::Key_Return);
        QTest::newRow("Esc in a field: Cancel") << true << int(Qt::Key_Escape);
        QTest::newRow("Enter on Cancel") << true << int(Qt::Key_Return);
        QTest::newRow("Space on Cancel") << true << int(Qt::Key_Space);
    }

    void modalResultEndsDialog()
    {
        QFETCH(bool, onCancel);
        QFETCH(int, key);
        DialogFixture f;
        f.ok->setModalResult(QDialog::Accepted);
        f.cancel->setModalResult(QDialog::Rejected);
        QDialog::DialogCode expected = QDialog::Accepted;
        QWidget *target = f.edit;
        if (onCancel) {
            expected = QDialog::Rejected;
            // A new dialog's result is already 0, the same as Rejected. Starting from -1 makes the
            // comparison below pass only if the cancel button really wrote its result. Accepted is
            // 1, so the OK row needs no such step.
            f.dialog->setResult(-1);
            // Esc is typed in the line edit and must find Cancel from there; Return and Space act
            // on the focused button, so for them Cancel itself is the target.
            if (key != Qt::Key_Escape)
                target = f.cancel;
        }
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(f.dialog->result(), int(expected));
        QVERIFY(!f.dialog->isVisible());
    }

    void accelerators()
    {
        // The count on the third button follows its caption "&Save": a bare S on the check box
        // makes 1, S in the line edit leaves 1, and Alt+S from the line edit makes 2.
        DialogFixture f;
        // A letter typed into a control that does not take it reaches the accelerator...
        QTest::keyClick(f.check, Qt::Key_S, Qt::NoModifier);
        QCOMPARE(f.otherSpy.count(), 1);
        // ...one typed into a line edit is text.
        QTest::keyClick(f.edit, Qt::Key_S, Qt::NoModifier);
        QCOMPARE(f.otherSpy.count(), 1);
        QCOMPARE(f.edit->text(), QStringLiteral("s"));
        // Alt with the letter works from anywhere in the window.
        QTest::keyClick(f.edit, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(f.otherSpy.count(), 2);
        // A new caption moves the accelerator.
        f.other->setCaption(QStringLiteral("Sa&ve"));
        // With "Sa&ve" the letter is V. Two keys are sent but only one click is expected, 2 to 3;
        // a leftover S accelerator would make it 4.
        QTest::keyClick(f.check, Qt::Key_S, Qt::NoModifier);
        QTest::keyClick(f.check, Qt::Key_V, Qt::NoModifier);
        QCOMPARE(f.otherSpy.count(), 3);
    }

    void underline_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("underlined");
        QTest::newRow("&Save") << "&Save" << true;
        QTest::newRow("Save") << "Save" << false;
        QTest::newRow("Save&") << "Save&" << false;
    }

    // Works out where the caption should be drawn from the button's own font metrics, so the check
    // holds for whatever font the platform supplies.
    void underline()
    {
        QFETCH(QString, caption);
        QFETCH(bool, underlined);
        DialogButton button(caption);
        button.resize(85, 25);
        const QImage img = button.grab().toImage();
        const QFontMetrics fm(button.font());
        // The marker takes no space, so the width is that of "Save" alone. If that text were 29
        // pixels wide, it would start at (85 - 29) / 2 = 28.
        const int textX = (85 - fm.horizontalAdvance(QStringLiteral("Save"))) / 2;
        // The row just below the vertically centred text. With a font height of 15 this is (25 -
        // 15) / 2 + 15 = 20.
        const int y = (25 - fm.height()) / 2 + fm.height();
        // One past the underline's last pixel. With a start of 28 and an S of 7 pixels, columns 28
        // to 34 must be black and column 35 must not be.
        const int sEnd = textX + fm.horizontalAdvance(QStringLiteral("S"));
        if (underlined) {
            for (int x = textX; x < sEnd; ++x)
                QCOMPARE(img.pixelColor(x, y), QColor(Qt::black));
            QVERIFY(img.pixelColor(sEnd, y) != QColor(Qt::black));
        } else {
            // Covers columns 4 to 80 of the 85, leaving out four at each side, so the button's
            // edges cannot affect the result. For "Save&" this also proves that an index past the
            // text draws no line.
            QVERIFY(!imageHasColor(img, Qt::black, QRect(4, y, 77, 1)));
        }
    }

    void sameCaptionDoesNotRepaint()
    {
        QWidget window;
        auto *button = new DialogButton(QStringLiteral("OK"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Lets the paints caused by showing the window finish before the counter is installed;
        // otherwise they would be counted against the unchanged caption.
        QCoreApplication::processEvents();
        struct PaintCounter : QObject
        {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *e) override
            {
                paints += e->type() == QEvent::Paint;
                // Returning false passes the event on, so the button still paints while being
                // counted.
                return false;
            }
        } counter;
        button->installEventFilter(&counter);
        button->setCaption(QStringLiteral("OK"));
        // A repaint request is only queued, so the loop has to run before a count of zero means
        // anything. The changed caption below is polled for the same reason.
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
        button->setCaption(QStringLiteral("Close"));
        QTRY_VERIFY(counter.paints > 0);
    }

    // Every painted button is a focusable button to the keyboard and to assistive tools.
    void keyboardAndAccessibility()
    {
        QDialog window;
        auto *edit = new QLineEdit(&window);
        auto *ok = new DialogButton(QStringLiteral("&OK"), &window);
        auto *section = new SectionButton(QStringLiteral("&Notes"), &window);
        auto *tab = new TabButton(QStringLiteral("&General"), &window);
        QPixmap picture(20, 20);
        picture.fill(Qt::green);
        auto *pictureButton = new PictureButton(picture, &window);
        // This button has no caption, so the tooltip is what supplies its accessible name,
        // "Browse", checked further down.
        pictureButton->setToolTip(QStringLiteral("Browse"));
        auto *layout = new QVBoxLayout(&window);
        // The pointers have different types, so the list type is spelled out. The children were
        // created in this same order, which is the order Tab visits them in.
        for (QWidget *w : std::initializer_list<QWidget *>{edit, ok, section, tab, pictureButton})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy okSpy(ok, &PaintedButton::clicked);
        QSignalSpy sectionSpy(section, &PaintedButton::clicked);
        QSignalSpy tabSpy(tab, &PaintedButton::clicked);
        QSignalSpy pictureSpy(pictureButton, &QAbstractButton::clicked);

        // Tab walks through every button.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), section);
        QTest::keyClick(section, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), tab);
        QTest::keyClick(tab, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pictureButton);

        // Space and Enter click the focused one.
        for (PaintedButton *b : {static_cast<PaintedButton *>(section), static_cast<PaintedButton *>(tab)}) {
            b->setFocus(Qt::TabFocusReason);
            QTest::keyClick(b, Qt::Key_Space);
            QTest::keyClick(b, Qt::Key_Return);
        }
        // One click for Space and one for Return on each button. The spies keep counting, so these
        // totals of 2 are the base for the accelerator checks below.
        QCOMPARE(sectionSpy.count(), 2);
        QCOMPARE(tabSpy.count(), 2);
        pictureButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pictureButton, Qt::Key_Space);
        QTest::keyClick(pictureButton, Qt::Key_Return);
        QTest::keyClick(pictureButton, Qt::Key_Enter);
        QCOMPARE(pictureSpy.count(), 3);

        // Alt with the accelerator clicks from anywhere; the tab answers Alt only.
        edit->setFocus();
        // The letters come from "&Notes", "&General" and "&OK", while the focus stays in the line
        // edit. Each spy rises by one: section and tab from 2 to 3, OK from 0 to 1.
        QTest::keyClick(edit, Qt::Key_N, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
        QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
        QCOMPARE(sectionSpy.count(), 3);
        QCOMPARE(tabSpy.count(), 3);
        QCOMPARE(okSpy.count(), 1);
        pictureButton->setFocus();
        // A bare G typed on a control that does not use it leaves the tab at 3, unlike dialog
        // buttons, which accept a bare letter there (see accelerators).
        QTest::keyClick(pictureButton, Qt::Key_G);
        QCOMPARE(tabSpy.count(), 3);

        // Names and roles.
        struct Expected
        {
            QWidget *widget;
            QAccessible::Role role;
            QString name;
        };
        for (const Expected &e : {Expected{ok, QAccessible::PushButton, QStringLiteral("OK")},
                                  Expected{section, QAccessible::PushButton, QStringLiteral("Notes")},
                                  Expected{tab, QAccessible::PageTab, QStringLiteral("General")},
                                  Expected{pictureButton, QAccessible::Button, QStringLiteral("Browse")}}) {
            // Qt keeps ownership of the returned interface, so it is not deleted here.
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(e.widget);
            QVERIFY(iface);
            QCOMPARE(iface->role(), e.role);
            QCOMPARE(iface->text(QAccessible::Name), e.name);
            QVERIFY(iface->state().focusable);
        }
        QAccessibleInterface *tabFace = QAccessible::queryAccessibleInterface(tab);
        QVERIFY(tabFace->state().checkable && !tabFace->state().checked);
        // The mode of a tab is reported as its checked state. The interface fetched earlier is
        // reused, so it must read the button's present state and not a copy taken when it was
        // created.
        tab->setMode(true);
        QVERIFY(tabFace->state().checked);
        ok->setEnabled(false);
        QVERIFY(QAccessible::queryAccessibleInterface(ok)->state().disabled);
        // The press action clicks, as the mouse would (not while disabled).
        QAccessibleInterface *sectionFace = QAccessible::queryAccessibleInterface(section);
        sectionFace->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(sectionSpy.count(), 4);
        // OK was disabled a few lines above, so its total stays at 1, whereas the enabled section
        // button went from 3 to 4.
        QAccessible::queryAccessibleInterface(ok)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
        QCOMPARE(okSpy.count(), 1);
        // The accessible name follows the new caption, without the & marker, even while the button
        // is disabled.
        ok->setCaption(QStringLiteral("&Close"));
        QCOMPARE(QAccessible::queryAccessibleInterface(ok)->text(QAccessible::Name), QStringLiteral("Close"));
    }

    // A dialog button is as wide and high as its caption needs in its font, never below 75 x 25.
    void dialogButtonSizeFollowsCaption()
    {
        DialogButton button(QStringLiteral("OK"));
        // A short caption needs less than the minimum, so the hint is exactly the minimum in both
        // directions.
        QCOMPARE(button.sizeHint(), QSize(75, 25));
        QFont big = button.font();
        big.setPointSize(14);
        button.setFont(big);
        button.setCaption(QStringLiteral("Do not show this again"));
        button.setGlyph(glyphImage({14, 15}, Qt::red));
        // Metrics of the enlarged font, measured apart from the button, show that the hint follows
        // the button's current font and caption. If the caption measured 200 pixels, the width
        // would have to be at least 14 + 9 + 200 + 5 = 228.
        const QFontMetrics fm(big);
        const QSize hint = button.sizeHint();
        // The caption fits between the glyph and the right edge of the painting's clip.
        QVERIFY(hint.width() >= 14 + 9 + fm.horizontalAdvance(QStringLiteral("Do not show this again")) + 5);
        QVERIFY(hint.height() >= fm.height() + 9);
    }

    void dialogButtonLooks()
    {
        // The button has no parent and is never shown; grab() paints it into a pixmap directly, so
        // there is no window to wait for.
        DialogButton button(QStringLiteral("OK"));
        button.resize(85, 25);
        button.setGlyph(glyphImage({14, 15}, Qt::red));
        QImage img = button.grab().toImage();
        QCOMPARE(img.pixelColor(10, 1), QColor(78, 74, 71));
        QCOMPARE(img.pixelColor(1, 1), QColor(214, 211, 211)); // inside the outer corner
        QCOMPARE(img.pixelColor(40, 4), QColor(255, 255, 255)); // gradient starts white
        // The glyph starts at x 6 and is centred vertically: (25 - 15) / 2 = 5. Its bottom row is
        // therefore 5 + 14 = 19, where the key pixel falls at x 6 and its red neighbour at x 7.
        QCOMPARE(img.pixelColor(6, 5), QColor(Qt::red));        // glyph exactly at its size
        QCOMPARE(img.pixelColor(7, 5 + 14), QColor(Qt::red));
        QVERIFY(img.pixelColor(6, 5 + 14) != QColor(Qt::blue)); // its transparent colour is not painted
        QVERIFY(!imageHasColor(img, QColor(248, 179, 48)));

        hover(&button, true);
        img = button.grab().toImage();
        QCOMPARE(img.pixelColor(40, 2), QColor(248, 179, 48));

        // The hover from above is still on, so this also checks that the pressed look replaces the
        // orange frame and is not drawn together with it.
        sendMouse(&button, QEvent::MouseButtonPress);
        img = button.grab().toImage();
        QVERIFY(!imageHasColor(img, QColor(248, 179, 48)));
        QCOMPARE(img.pixelColor(7, 6), QColor(Qt::red)); // glyph moves one pixel right and down
        QCOMPARE(img.pixelColor(40, 4), QColor(220, 220, 220)); // grey at the top edge when pressed
        sendMouse(&button, QEvent::MouseButtonRelease);

        button.setEnabled(false);
        img = button.grab().toImage();
        // No leave event was sent, yet the disabled face is expected, so being disabled takes
        // precedence over hover.
        QCOMPARE(img.pixelColor(40, 10), QColor(241, 241, 237));
        QCOMPARE(img.pixelColor(6, 5), QColor(Qt::red)); // the glyph keeps its colours
        QVERIFY(imageHasColor(img, QColor(161, 161, 146)));
    }

    void sectionButtonLooks()
    {
        SectionButton button(QStringLiteral("Appointments"));
        button.resize(210, 22);
        // The glyph's left edge comes from this spacing, which is why it is looked for at x 6. Its
        // top is (22 - 16) / 2 = 3.
        button.setGlyphSpacing(6);
        button.setTextSpacing(30);
        QFont bold = button.font();
        bold.setBold(true);
        button.setFont(bold);
        button.setGlyph(glyphImage({16, 16}, Qt::red));
        QImage img = button.grab().toImage();
        // Column 200 of 210 lies near the right end, away from the glyph, and serves as the sample
        // of the button's face: 244 grey at rest, 250 when hovered or in mode.
        QCOMPARE(img.pixelColor(200, 10), QColor(244, 244, 244));
        QCOMPARE(img.pixelColor(6, 3), QColor(Qt::red)); // 3 pixels from the top
        QVERIFY(img.pixelColor(6, 2) != QColor(Qt::red));

        sendMouse(&button, QEvent::MouseButtonPress);
        img = button.grab().toImage();
        QCOMPARE(img.pixelColor(7, 4), QColor(Qt::red)); // 4 while pressed
        sendMouse(&button, QEvent::MouseButtonRelease);

        hover(&button, true);
        img = button.grab().toImage();
        QCOMPARE(img.pixelColor(200, 10), QColor(250, 250, 250));
        QVERIFY(imageHasColor(img, QColor(255, 121, 75)));

        button.setMode(true);
        img = button.grab().toImage();
        QVERIFY(imageHasColor(img, QColor(3, 126, 226))); // mode colour wins over hover
        QVERIFY(!imageHasColor(img, QColor(255, 121, 75)));
        hover(&button, false);
        img = button.grab().toImage();
        QCOMPARE(img.pixelColor(200, 10), QColor(250, 250, 250)); // mode keeps the active face

        // Active colours are stored without a repaint and show from the next one.
        button.setActiveColor(QColor(200, 250, 200));
        img = button.grab().toImage();
        QCOMPARE(img.pixelColor(200, 10), QColor(200, 250, 200));

        // Mode is switched off before disabling, so the grey caption is checked on a button that
        // has no mode colour to compete with it.
        button.setMode(false);
        button.setEnabled(false);
        img = button.grab().toImage();
        QVERIFY(imageHasColor(img, QColor(161, 161, 146)));
        QCOMPARE(img.pixelColor(6, 3), QColor(Qt::red));
    }

    void tabButtonLooks()
    {
        TabButton selected(QStringLiteral("&General"));
        TabButton plain(QStringLiteral("Description"));
        for (TabButton *tab : {&selected, &plain}) {
            tab->resize(80, 24);
            // Sets the face colour that the samples at row 23 of the selected tab and row 4 of the
            // plain one must show.
            tab->setColor(QColor(250, 250, 250));
        }
        selected.setMode(true);
        const QImage s = selected.grab().toImage();
        const QImage p = plain.grab().toImage();
        // The selected tab starts at the top edge and joins its page; a plain one starts 2 lower
        // and has a bottom line.
        QCOMPARE(s.pixelColor(40, 0), QColor(145, 155, 156));
        QCOMPARE(p.pixelColor(40, 2), QColor(145, 167, 180));
        QVERIFY(p.pixelColor(40, 0) != QColor(145, 167, 180));
        QCOMPARE(p.pixelColor(40, 23), QColor(145, 155, 156));
        // Row 23 is the last of 24. The selected tab has its face colour there instead of a line,
        // which is what makes it run into the page below.
        QCOMPARE(s.pixelColor(40, 23), QColor(250, 250, 250));
        QCOMPARE(s.pixelColor(40, 2), QColor(255, 255, 255));
        QCOMPARE(p.pixelColor(40, 4), QColor(250, 250, 250));
        // The plain tab's face darkens downwards, from the set 250 at row 4 to 240 at row 20.
        QCOMPARE(p.pixelColor(40, 20), QColor(240, 240, 240));

        // Hovering the selected tab keeps its caption colour; a plain one turns orange.
        hover(&selected, true);
        QVERIFY(!imageHasColor(selected.grab().toImage(), QColor(255, 121, 75)));
        hover(&plain, true);
        QVERIFY(imageHasColor(plain.grab().toImage(), QColor(255, 121, 75)));

        // Clicks also on the selected tab, and the enabled flag does not stop them.
        QSignalSpy spy(&selected, &PaintedButton::clicked);
        // The opposite of disabledTakesNoClick: dialog and section buttons ignore the mouse when
        // disabled, but a tab must still emit clicked.
        selected.setEnabled(false);
        sendMouse(&selected, QEvent::MouseButtonPress);
        sendMouse(&selected, QEvent::MouseButtonRelease);
        QCOMPARE(spy.count(), 1);
    }
};

// Supplies main() with an application object and runs the slots above. The generated moc code is
// included after it because a class with Q_OBJECT defined in a source file needs that code in the
// same translation unit.
QTEST_MAIN(TestButtons)
#include "tst_buttons.moc"
