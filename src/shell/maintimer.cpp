#include "shell/maintimer.h"

#include "platform/clock.h"
#include "platform/shell.h"
#include "shell/texts.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <exception>

namespace {
int indexOf(ReminderKind kind) { return kind == ReminderKind::Appointments ? 0 : 1; }

// One line is one target, never split into arguments: an executable regular file is started
// without arguments, anything else goes to its default handler.
bool openFileLine(Shell &shell, const QString &line)
{
    const QFileInfo info(line);
    if (info.isAbsolute() && info.isFile() && info.isExecutable())
        return shell.startProgram(info.absoluteFilePath(), {});
    return shell.openUrl(urlOfLocation(line));
}
} // namespace

MainTimer::MainTimer(const Clock &clock, const MainTimerState &state, QObject *parent)
    : QObject(parent), m_clock(clock), m_state(state), m_lastSeenDate(clock.today().date())
{
    m_timer.setInterval(IntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &MainTimer::tick);
}

void MainTimer::setQueue(ReminderKind kind, const ReminderQueueHead *queue) { m_queues[indexOf(kind)] = queue; }

void MainTimer::setHooks(ReminderHooks *hooks) { m_hooks = hooks ? hooks : &m_noHooks; }

void MainTimer::setShell(Shell *shell) { m_shell = shell; }

void MainTimer::start() { m_timer.start(); }

void MainTimer::stop() { m_timer.stop(); }

void MainTimer::tick()
{
    const Moment now = m_clock.now();
    if (m_state.isMainWindowVisible())
        emit clockDue(now);
    const QDate today = now.date();
    if (today != m_lastSeenDate) {
        m_lastSeenDate = today;
        emit dateChanged(today);
    }

    // A reminder window that opens a modal loop keeps this timer ticking inside it; the inner
    // ticks keep the clock going but must not start a second wave.
    if (m_inTick)
        return;
    m_inTick = true;
    for (ReminderKind kind : {ReminderKind::Appointments, ReminderKind::Addresses}) {
        // Checked again before the second kind: the first wave may have raised a message box.
        if (m_state.isMessageBoxUp() || !m_state.isDatabaseOpen() || m_state.isDatabaseBusy())
            break;
        fireIfDue(kind, now);
    }
    m_inTick = false;
}

bool MainTimer::isDue(ReminderKind kind, Moment now) const
{
    const ReminderQueueHead *queue = m_queues[indexOf(kind)];
    if (!queue || m_state.isEditorOpen(kind))
        return false;
    const std::optional<Moment> remind = queue->firstRemind();
    return remind && *remind <= now;
}

void MainTimer::fireIfDue(ReminderKind kind, Moment now)
{
    const int k = indexOf(kind);
    QString failure;
    try {
        if (!isDue(kind, now))
            return;
        ReminderWave wave = m_hooks->showDueReminders(kind);
        if (kind == ReminderKind::Appointments)
            emit appointmentWaveFired();
        // One file that does not open must not keep the others shut; the user hears of them
        // together.
        if (m_shell) {
            QStringList notOpened;
            for (const QString &line : std::as_const(wave.filesToOpen)) {
                if (!line.trimmed().isEmpty() && !openFileLine(*m_shell, line))
                    notOpened.append(line);
            }
            if (!notOpened.isEmpty())
                emit filesNotOpened(notOpenedMessage(notOpened));
        }
        if (!wave.alarmActions.isEmpty())
            m_hooks->queueAlarmActions(wave.alarmActions);
        if (wave.error.isEmpty()) {
            m_failureReported[k] = false;
            return;
        }
        // Rows that could not be written were left out; the rest of the wave went ahead.
        failure = wave.error;
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        failure = uiText("Unknown error", "Unknown error.");
    }
    // The queue still holds the failing reminder, so the next tick tries again; the user hears
    // about it once, not every 950 ms.
    if (!m_failureReported[k]) {
        m_failureReported[k] = true;
        emit failed(failure);
    }
}

QString notOpenedMessage(const QStringList &lines)
{
    return uiText("Alarm file open error message", "The reminder could not open these files or programs:")
           + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

QString clockLabelText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, naiveTimeFormat(locale, QLocale::LongFormat));
}
