/*
 * Offers a system action (shut down, restart or log off) with a countdown, and carries it out on
 * OK or when the time runs out. The queue holds the codes and the state; the window shows its
 * current code and drives it with a timer that ticks each second. Every way of closing passes
 * through closeEvent, where m_confirmed separates a confirmed action from a cancelled one. After a
 * cancel the queue may ask for another offer: the window then only hides, and a second timer
 * brings it back. Otherwise closing deletes it.
 */
#include "reminders/ui/alarmactionwindow.h"

#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "platform/systemactions.h"
#include "shell/texts.h"
#include "shell/ui/latewindows.h"
#include "shell/ui/messagebox.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

// The window has a fixed size and no layout: the constructor places its children by absolute
// coordinates within these bounds.
constexpr QSize ClientSize(314, 124);

struct ActionTexts
{
    QString title;
    QString explanation;
};

// The texts for an action code. The codes must match those in carryOut; an unlisted code gives
// empty texts here and does nothing there.
ActionTexts textsOf(int code)
{
    switch (code) {
    case 2:
        return {uiText("Action Shut down", "System shut down"),
                uiText("Action Shut down text", "The system will now shut down. Press the \"Cancel\" button to abort.")};
    case 3:
        return {uiText("Action Restart", "System restart"),
                uiText("Action Restart text", "The system will now restart. Press the \"Cancel\" button to abort.")};
    case 4:
        return {uiText("Action Log off", "User log off"),
                uiText("Action Log off text",
                       "Current User will now be logged off. Press the \"Cancel\" button to abort.")};
    }
    return {};
}

// A red power sign on a round light face, 32 x 31.
QPixmap powerPicture()
{
    QPixmap picture(32, 31);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(160, 160, 160), 1));
    QRadialGradient face(QPointF(12, 10), 20);
    face.setColorAt(0, Qt::white);
    face.setColorAt(1, QColor(214, 214, 214));
    p.setBrush(face);
    p.drawEllipse(QRectF(1.5, 1, 29, 29));
    QPen sign(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap);
    p.setPen(sign);
    p.setBrush(Qt::NoBrush);
    const QRectF ring(8.5, 8, 15, 15);
    // Qt takes angles in sixteenths of a degree, counted anticlockwise from three o'clock.
    // Starting at 120 and sweeping 300 degrees ends at 420, which is 60, so the gap from 60 to 120
    // lies at the top. The stroke below runs through it at x 16, the ring's centre (8.5 + 7.5).
    p.drawArc(ring, 120 * 16, 300 * 16);
    p.drawLine(QPointF(16, 5.5), QPointF(16, 14.5));
    return picture;
}

} // namespace

AlarmActionWindow::AlarmActionWindow(SystemActions &actions, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_actions(actions)
{
    // An accepted close deletes the window, so it must be created with new. An ignored close keeps
    // it, which closeEvent relies on to offer again.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientSize);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(244, 244, 244));
    setPalette(palette);
    setAutoFillBackground(true);

    auto *picture = new QLabel(this);
    picture->setPixmap(powerPicture());
    picture->setGeometry(8, 8, 32, 31);
    m_title = plainLabel(new QLabel(this));
    QFont bold = font();
    bold.setBold(true);
    m_title->setFont(bold);
    QPalette red = m_title->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_title->setPalette(red);
    m_title->setGeometry(50, 8, 256, 16);
    m_explanation = plainLabel(new QLabel(this));
    m_explanation->setWordWrap(true);
    m_explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_explanation->setGeometry(50, 25, 252, 40);
    m_timeLeft = plainLabel(new QLabel(this));
    m_timeLeft->setFont(bold);
    m_timeLeft->setGeometry(50, 66, 256, 16);
    auto *line = new QFrame(this);
    line->setGeometry(8, 86, ClientSize.width() - 16, 1);
    line->setAutoFillBackground(true);
    QPalette blue = line->palette();
    blue.setColor(QPalette::Window, QColor(55, 155, 205));
    line->setPalette(blue);

    m_ok = new DialogButton(this);
    m_ok->setDefault(true);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    connect(m_ok, &DialogButton::clicked, this, &AlarmActionWindow::confirm);
    connect(m_cancel, &DialogButton::clicked, this, &AlarmActionWindow::cancel);

    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &AlarmActionWindow::countdownTick);
    m_reshow.setInterval(AlarmActionQueue::ReshowDelayMs);
    // Fires once per cancelled offer; closeEvent starts it anew each time.
    m_reshow.setSingleShot(true);
    connect(&m_reshow, &QTimer::timeout, this, &AlarmActionWindow::reshowTick);

    setWindowTitle(uiText("Alarm Actions window", "Alarm Actions"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
    m_prefix = uiText("Time remaining", "Time remaining: ");
    // Both buttons take the larger of the two sizes, so they match whatever the length of the
    // translated captions. The captions must therefore be set before this line.
    const QSize button = m_cancel->sizeHint().expandedTo(m_ok->sizeHint());
    // Centres the buttons in the strip below the line at y 86. The strip is 124 - 86 = 38 high, so
    // a button 24 high starts at 86 + 7 = 93.
    const int buttonTop = 86 + (ClientSize.height() - 86 - button.height()) / 2;
    m_cancel->setGeometry(ClientSize.width() - 8 - button.width(), buttonTop, button.width(), button.height());
    // OK is placed from Cancel's position, 6 pixels to its left, so Cancel has to be placed first.
    m_ok->setGeometry(m_cancel->x() - 6 - button.width(), buttonTop, button.width(), button.height());

    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void AlarmActionWindow::append(const QList<int> &codes)
{
    // The queue decides whether new codes call for an offer now; if it says no, the window is left
    // as it is.
    if (m_queue.append(codes))
        offer();
}

QString AlarmActionWindow::titleText() const { return m_title->text(); }
QString AlarmActionWindow::explanationText() const { return m_explanation->text(); }
QString AlarmActionWindow::countdownText() const { return m_timeLeft->text(); }

void AlarmActionWindow::offer()
{
    // Stops a pending reshow, since this offer takes its place. The queue is then moved on by
    // show() before its current code is read for the texts.
    m_reshow.stop();
    m_queue.show();
    const ActionTexts texts = textsOf(m_queue.current());
    m_title->setText(texts.title);
    m_explanation->setText(texts.explanation);
    // Until the user or the countdown confirms, closing the window counts as a cancel.
    m_confirmed = false;
    // Writes the starting time at once, as the first tick comes only a second later.
    showCountdown();
    m_countdown.start();
    // Comes at an alarm's time: keys the user is typing elsewhere in the program must not
    // answer it.
    LateWindows::show(this, LateWindows::Kind::Reminder);
}

void AlarmActionWindow::showCountdown()
{
    m_timeLeft->setText(alarmCountdownText(m_prefix, m_queue.secondsLeft()));
}

void AlarmActionWindow::countdownTick()
{
    // A true result means the time is up, and the action runs just as if OK had been pressed.
    if (m_queue.tick()) {
        carryOut(m_queue.current());
        return;
    }
    showCountdown();
    // Paints at once instead of waiting for the next paint event, so the shown seconds keep up
    // with the timer.
    repaint();
}

void AlarmActionWindow::reshowTick()
{
    m_reshow.stop();
    // Does nothing if the window is already up or the queue no longer waits for a new offer.
    if (!isVisible() && m_queue.state() == AlarmActionQueue::State::Waiting)
        offer();
}

void AlarmActionWindow::confirm()
{
    // OK counts only during a countdown; in any other state the click has no effect.
    if (m_queue.state() == AlarmActionQueue::State::Counting)
        carryOut(m_queue.confirm());
}

// Takes the same path as the close button in the title bar, so closeEvent handles both alike.
void AlarmActionWindow::cancel() { close(); }

void AlarmActionWindow::carryOut(int code)
{
    m_countdown.stop();
    // Must be set before close(), which runs closeEvent at once; otherwise the confirmed action
    // would be cancelled in the queue. Deletion on close waits for the event loop, so m_actions
    // can still be used below.
    m_confirmed = true;
    close();
    // The answer may come after the window is gone: it reports on its own.
    const SystemActions::Done report = [](const QString &error) {
        // An empty text stands for success, which needs no message.
        if (error.isEmpty())
            return;
        showNotice(MessageKind::Error, uiText("Alarm action error message", "The system action could not be carried out.")
                                           + QStringLiteral("\n\n") + error);
    };
    switch (code) {
    case 2: m_actions.powerOff(report); break;
    case 3: m_actions.reboot(report); break;
    case 4: m_actions.logOff(report); break;
    }
}

void AlarmActionWindow::closeEvent(QCloseEvent *e)
{
    // Hides explicitly, because an ignored close event would leave the window on screen.
    hide();
    m_countdown.stop();
    // For a confirmed action the queue is not asked at all. A true result from cancel() means
    // another offer is due: refusing the event keeps the window alive, hidden, until the reshow
    // timer fires.
    if (!m_confirmed && m_queue.cancel()) {
        e->ignore();
        m_reshow.start();
        return;
    }
    QWidget::closeEvent(e);
}
