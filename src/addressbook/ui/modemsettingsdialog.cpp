/*
 * Builds a fixed-size dialog for choosing the dialing device, tone or pulse dialing and an
 * optional prefix for local calls. The constructor fills the controls from a DialerSettings value,
 * and settings() reads them back into a copy of it, so the caller's own settings change only if
 * the caller stores that result. The prefix tick drives the enabled state of the prefix field and
 * its two letter keys. Texts start in English and are replaced at each show when a text source is
 * active.
 */
#include "addressbook/ui/modemsettingsdialog.h"

#include "addressbook/ui/dialerglyphs.h"
#include "addressbook/ui/dialerkeys.h"
#include "controls/blueframe.h"
#include "controls/core/plaintooltip.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr int ModemHelpContext = 51;

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The settings are copied into m_settings, which later serves as the base for settings(). A null
// help is allowed and leaves the dialog without its help key.
ModemSettingsDialog::ModemSettingsDialog(const QStringList &lineNames, const DialerSettings &settings,
                                         const HelpService *help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_settings(settings)
{
    setWindowTitle(QStringLiteral("Modem Settings"));
    setWindowBackground(this);
    // The rectangles below share this 309 by 196 space and a right edge at 299: 54 + 245, 10 +
    // 289, 273 + 26 and 219 + 80 all end there. Move them together.
    auto *layout = new DesignLayout(QSize(309, 196), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *picture = new QLabel;
    picture->setPixmap(QPixmap::fromImage(DialerGlyphs::modem()));
    layout->addWidget(picture, QRect(10, 10, 32, 32), {});

    m_deviceLabel = plainLabel(new QLabel(QStringLiteral("Dial using device:")));
    layout->addWidget(m_deviceLabel, QRect(54, 10, 245, 15));
    m_device = new QComboBox;
    m_device->addItems(lineNames);
    // Case is ignored, so a stored "modem a" selects "Modem A". With no match the combo box stays
    // on its first entry, and settings() then returns that device; with an empty list it returns
    // an empty name.
    for (int i = 0; i < lineNames.size(); ++i) {
        if (lineNames.at(i).compare(settings.activeDevName, Qt::CaseInsensitive) == 0) {
            m_device->setCurrentIndex(i);
            break;
        }
    }
    layout->addWidget(m_device, QRect(54, 27, 245, 21), Qt::Vertical);
    layout->addWidget(separator(), QRect(10, 58, 289, 2), {}, DesignLayout::Across::Stretch);

    m_tone = new QRadioButton(QStringLiteral("Tone dialing"));
    m_pulse = new QRadioButton(QStringLiteral("Pulse dialing"));
    (settings.pulse ? m_pulse : m_tone)->setChecked(true);
    layout->addWidget(m_tone, QRect(54, 68, 120, 17));
    layout->addWidget(m_pulse, QRect(180, 68, 119, 17));
    layout->addWidget(separator(), QRect(10, 94, 289, 2), {}, DesignLayout::Across::Stretch);

    m_dialPrefix = new QCheckBox(QStringLiteral("Local area call prefix:"));
    // Ticked before the connection is made, because updatePrefixControls() uses the prefix field
    // and keys, which are created further down.
    m_dialPrefix->setChecked(settings.dialPrefix);
    connect(m_dialPrefix, &QCheckBox::toggled, this, &ModemSettingsDialog::updatePrefixControls);
    layout->addWidget(m_dialPrefix, QRect(54, 104, 245, 17));
    m_prefix = new QLineEdit(settings.prefix);
    m_prefix->setFrame(false);
    // This also cuts a stored prefix that is longer than the limit.
    m_prefix->setMaxLength(DialerSettings::MaxPrefixLength);
    layout->addWidget(framedField(m_prefix), QRect(54, 125, 181, 21), Qt::Vertical);
    m_wait = dialerLetterKey(QStringLiteral("W"), QStringLiteral("Wait for the long tone"));
    m_pause = dialerLetterKey(QStringLiteral("P"), QStringLiteral("Pause"));
    m_wait->setFixedSize(26, 21);
    m_pause->setFixedSize(26, 21);
    connect(m_wait, &QToolButton::clicked, this, [this] { appendToPrefix(QStringLiteral("W")); });
    // The P key enters a comma, not its own letter.
    connect(m_pause, &QToolButton::clicked, this, [this] { appendToPrefix(QStringLiteral(",")); });
    layout->addWidget(m_wait, QRect(241, 125, 26, 21), {});
    layout->addWidget(m_pause, QRect(273, 125, 26, 21), {});

    m_ok = new DialogButton(QStringLiteral("OK"));
    m_ok->setDefault(true);
    m_cancel = new DialogButton(QStringLiteral("Cancel"));
    m_cancel->setCancel(true);
    connect(m_ok, &DialogButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &QDialog::reject);
    layout->addWidget(m_ok, QRect(133, 162, 80, 25), Qt::Horizontal, DesignLayout::Across::KeepRight);
    layout->addWidget(m_cancel, QRect(219, 162, 80, 25), Qt::Horizontal, DesignLayout::Across::KeepRight);

    if (help)
        installHelpKey(this, *help, ModemHelpContext);
    // Sets the first enabled state, as the tick above was set without a signal reaching this slot.
    updatePrefixControls();
}

// Starts from the stored copy so that fields without a control here keep their values. The prefix
// text is returned even when its tick is off, so it isn't lost.
DialerSettings ModemSettingsDialog::settings() const
{
    DialerSettings s = m_settings;
    s.activeDevName = m_device->currentText();
    s.pulse = m_pulse->isChecked();
    s.dialPrefix = m_dialPrefix->isChecked();
    s.prefix = m_prefix->text();
    return s;
}

void ModemSettingsDialog::showEvent(QShowEvent *event)
{
    translateTexts();
    updatePrefixControls();
    QDialog::showEvent(event);
}

void ModemSettingsDialog::updatePrefixControls()
{
    const bool on = m_dialPrefix->isChecked();
    m_prefix->setEnabled(on);
    m_wait->setEnabled(on);
    m_pause->setEnabled(on);
}

// Adds at the end wherever the cursor stands: "9" becomes "9,". At the maximum length the field
// cuts the addition off again.
void ModemSettingsDialog::appendToPrefix(const QString &text)
{
    m_prefix->setText(m_prefix->text() + text);
    m_prefix->end(false);
}

void ModemSettingsDialog::translateTexts()
{
    // Without a text source the English texts from the constructor stay.
    if (!activeTextSource())
        return;
    setWindowTitle(uiText("Modem Settings button", "Modem Settings"));
    m_wait->setToolTip(plainToolTip(uiText("Wait for the long tone", "Wait for the long tone")));
    m_pause->setToolTip(plainToolTip(uiText("Pause", "Pause")));
    m_deviceLabel->setText(uiText("Dial using device text", "Dial using device:"));
    m_tone->setText(uiText("Tone dialing option", "Tone dialing"));
    m_pulse->setText(uiText("Pulse dialing option", "Pulse dialing"));
    m_dialPrefix->setText(uiText("Local area call prefix", "Local area call prefix:"));
    m_ok->setCaption(uiText("OK Button", "OK"));
    m_cancel->setCaption(uiText("Cancel", "Cancel"));
}
