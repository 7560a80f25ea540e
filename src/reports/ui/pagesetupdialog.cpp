/*
 * Lets the user edit a report window's margins, header, footer and paper, working on copies until
 * OK. The constructor builds the controls and ends with fill, which loads the report's settings
 * into the fields, m_fonts and m_alignment. The choose methods change only those copies, except
 * choosePaper, which goes straight to the report's printing object. accept gathers everything into
 * a settings copy, checks it against the current paper and writes it back only when the margins
 * leave room. Arrays for the two bands use index 0 for the header and 1 for the footer, matching
 * the Band enum.
 */
#include "reports/ui/pagesetupdialog.h"

#include "controls/accessletters.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/imagebutton.h"
#include "controls/numericedit.h"
#include "controls/plainlabel.h"
#include "controls/tabbutton.h"
#include "reports/pagerules.h"
#include "reports/ui/reportprinting.h"
#include "reports/ui/reportwindow.h"
#include "shell/activelanguage.h"
#include "shell/colorvalue.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/numbercheck.h"
#include "shell/ui/optionswindow.h"
#include "shell/ui/windowplacement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>

namespace {

constexpr int PageSetupHelpContext = 47;
constexpr int MaxBandText = 250;
// These names are what the settings hold as the alignment, so they must not be translated. Their
// order must match the Alignment enum and alignGlyphs, because one index serves all three.
const char *const AlignmentNames[3] = {"Left", "Center", "Right"};

enum class Glyph { Font, Left, Center, Right };
enum class Look { Normal, Held, Latched };

// The font and alignment pictures, 20 x 20.
QPixmap glyph(Glyph which, Look look)
{
    // A new pixmap has undefined contents, so it is cleared to transparent before anything is
    // drawn.
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (look != Look::Normal) {
        painter.setPen(QColor(55, 155, 205));
        painter.setBrush(look == Look::Latched ? QColor(182, 206, 251) : QColor(210, 222, 240));
        painter.drawRect(0, 0, 19, 19);
    }
    // The held picture moves its symbol one pixel right and down to look pressed. The shift comes
    // after the frame is drawn, so the frame itself stays put.
    const int shift = look == Look::Held ? 1 : 0;
    painter.translate(shift, shift);
    if (which == Glyph::Font) {
        QFont font(QStringLiteral("Serif"));
        font.setPixelSize(15);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QRect(0, 0, 20, 20), Qt::AlignCenter, QStringLiteral("A"));
        return pixmap;
    }
    painter.setPen(QPen(QColor(30, 30, 30), 1));
    // Four text lines of unequal length inside x 4 to 15. The second, 8 wide, starts at 4 when
    // left aligned, at 4 + (12 - 8) / 2 = 6 when centred and at 16 - 8 = 8 when right aligned.
    const int widths[4] = {12, 8, 12, 6};
    for (int line = 0; line < 4; ++line) {
        const int width = widths[line];
        int left = 4;
        if (which == Glyph::Center)
            left = 4 + (12 - width) / 2;
        else if (which == Glyph::Right)
            left = 16 - width;
        // The end point is part of the line, hence the - 1: a width of 12 from 4 ends at 15. The
        // lines lie at y 5, 8, 11 and 14.
        painter.drawLine(left, 5 + 3 * line, left + width - 1, 5 + 3 * line);
    }
    return pixmap;
}

// Without a language file the caption is the designed one, which can differ from the English
// fallback passed to uiText: "Page Setup" against "Page setup" for the window title.
QString translatedOr(const char *key, const char *english, const QString &designed, bool language)
{
    return language ? uiText(key, english) : designed;
}

} // namespace

PageSetupDialog::PageSetupDialog(ReportWindow &report, const HelpService *help, OptionsDialogs *dialogs,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_report(report), m_help(help), m_dialogs(dialogs)
{
    // An empty language file name means no translation is active. Only the captions that go
    // through this flag have a separate designed text; the others call uiText directly.
    const bool language = !activeLanguageFileName().isEmpty();
    const QSize design(375, 379);
    auto *layout = new DesignLayout(design, this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setModal(true);
    setWindowTitle(translatedOr("Page setup button", "Page setup", QStringLiteral("Page Setup"), language));
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(244, 244, 244));
    setPalette(background);
    setAutoFillBackground(true);

    // The only tab, so nothing is connected to it, and it takes no focus so that the Tab key
    // passes it by.
    m_tab = new TabButton(translatedOr("General options", "General", QStringLiteral("General"), language), this);
    m_tab->setMode(true);
    m_tab->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_tab, QRect(8, 6, 72, 23));

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    QPalette light = panel->palette();
    light.setColor(QPalette::Window, QColor(250, 250, 250));
    panel->setPalette(light);
    panel->setAutoFillBackground(true);
    layout->addWidget(panel, QRect(6, 28, 363, 306), {}, DesignLayout::Across::Stretch);

    auto *marginsGroup = new QGroupBox(
        translatedOr("Margins", "Margins (millimeters)", QStringLiteral("Margins (millimeters)"), language), this);
    auto *marginsGrid = new QGridLayout(marginsGroup);
    // Collects the widgets that are to get access letters. It is handed over once, after the last
    // caption exists, so that the letters are shared out over the whole dialog together.
    QList<QWidget *> captioned{marginsGroup};
    // The order must match the Margin enum, since m_margins is indexed both by this loop and by
    // Top, Bottom, Left and Right in accept.
    const char *marginKeys[4] = {"Top", "Bottom", "Left", "Right"};
    for (int i = 0; i < 4; ++i) {
        const QString english = QString::fromLatin1(marginKeys[i]);
        auto *label = plainLabel(new QLabel(
            language ? uiText(marginKeys[i], marginKeys[i]) : english + QLatin1Char(':'), marginsGroup));
        m_margins[i] = new NumericEdit(marginsGroup);
        m_margins[i]->setRange(0, PrintSettings::MaxMargin);
        label->setBuddy(m_margins[i]->edit());
        captioned << label;
        // Two margins to a row, three grid columns to each: label, field and a stretching gap. Top
        // goes to row 0, column 0, Bottom to row 0, column 3, Left to row 1, column 0 and Right to
        // row 1, column 3.
        const int row = i / 2;
        const int column = (i % 2) * 3;
        marginsGrid->addWidget(label, row, column);
        marginsGrid->addWidget(m_margins[i], row, column + 1);
        // The connection outlives the loop, so the lambda captures a copy of the pointer and not
        // the loop index by reference.
        NumericEdit *field = m_margins[i];
        connect(field->edit(), &QLineEdit::textChanged, this, [this, field] { checkNumberField(this, field); });
    }
    marginsGrid->setColumnStretch(2, 1);
    marginsGrid->setColumnStretch(5, 1);
    layout->addWidget(marginsGroup, QRect(14, 34, 347, 74), Qt::Vertical, DesignLayout::Across::Stretch);

    const QString fontHint = uiText("Font", "Font");
    const QString alignHints[3] = {uiText("Align Left", "Align Left"), uiText("Center", "Center"),
                                   uiText("Align Right", "Align Right")};
    const Glyph alignGlyphs[3] = {Glyph::Left, Glyph::Center, Glyph::Right};
    // Both bands are built by the same code; the index becomes a Band in the click handlers and
    // picks the members that fill and accept use.
    for (int band = 0; band < 2; ++band) {
        auto *group = new QGroupBox(band == 0 ? uiText("Header", "Header") : uiText("Footer", "Footer"), this);
        auto *grid = new QGridLayout(group);
        grid->setHorizontalSpacing(3);
        auto *label = plainLabel(new QLabel(uiText("Text", "Text:"), group));
        grid->addWidget(label, 0, 0);
        m_text[band] = new QLineEdit(group);
        m_text[band]->setMaxLength(MaxBandText);
        label->setBuddy(m_text[band]);
        grid->addWidget(m_text[band], 0, 1);
        grid->setColumnStretch(1, 1);
        m_font[band] = new ImageButton(group);
        m_font[band]->setPictures(glyph(Glyph::Font, Look::Normal), glyph(Glyph::Font, Look::Held));
        m_font[band]->setHint(fontHint);
        setHandCursor(m_font[band]);
        grid->addWidget(m_font[band], 0, 2);
        connect(m_font[band], &ImageButton::clicked, this, [this, band] { chooseFont(Band(band)); });
        for (int a = 0; a < 3; ++a) {
            auto *button = new ImageButton(group);
            // Unlike the font button, these also get a latched picture, which shows the alignment
            // in force.
            button->setPictures(glyph(alignGlyphs[a], Look::Normal), glyph(alignGlyphs[a], Look::Held),
                                glyph(alignGlyphs[a], Look::Latched));
            button->setHint(alignHints[a]);
            setHandCursor(button);
            grid->addWidget(button, 0, 3 + a);
            m_align[band][a] = button;
            connect(button, &ImageButton::clicked, this, [this, band, a] { chooseAlignment(Band(band), a); });
        }
        m_firstPage[band] = new QCheckBox(uiText("Print on the first page option", "Print on the first page"), group);
        // The group's letter leads to its text: both bands' "Text:" would want the same one.
        captioned << group << m_firstPage[band];
        grid->addWidget(m_firstPage[band], 1, 0, 1, 6);
        layout->addWidget(group, QRect(14, band == 0 ? 112 : 194, 347, 78), Qt::Vertical,
                          DesignLayout::Across::Stretch);
    }

    auto *helpCaption = plainLabel(
        new QLabel(uiText("Page Setup window text 1", "Special character combinations:"), this));
    layout->addWidget(helpCaption, QRect(16, 278, 343, 16), Qt::Vertical, DesignLayout::Across::Stretch);
    auto *helpText = plainLabel(new QLabel(
        uiText("Page Setup window text 2",
               "&p - page number, &P - count of pages, &d - current date, &t - current time"),
        this));
    helpText->setWordWrap(true);
    helpText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(helpText, QRect(16, 296, 343, 32), Qt::Vertical, DesignLayout::Across::Stretch);

    m_paper = new DialogButton(uiText("Paper", "Paper..."), this);
    layout->addWidget(m_paper, QRect(8, 344, 83, 25));
    m_ok = new DialogButton(uiText("OK Button", "OK"), this);
    m_ok->setDefault(true);
    layout->addWidget(m_ok, QRect(200, 344, 80, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(uiText("Cancel", "Cancel"), this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(287, 344, 80, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    captioned << m_paper;
    // Must follow the last addition to captioned, as a widget added later would not be part of the
    // distribution.
    assignAccessLetters(captioned);
    connect(m_paper, &DialogButton::clicked, this, &PageSetupDialog::choosePaper);
    connect(m_ok, &DialogButton::clicked, this, &PageSetupDialog::accept);
    connect(m_cancel, &DialogButton::clicked, this, &PageSetupDialog::reject);
    if (m_help)
        installHelpKey(this, *m_help, PageSetupHelpContext);

    // Comes after all controls are created, because fill writes into the margin, text, check box
    // and alignment members without testing them.
    fill();
    activateLayouts(this);
}

PageSetupDialog::~PageSetupDialog() = default;

void PageSetupDialog::open(ReportWindow &report, const HelpService *help, OptionsDialogs *dialogs, QWidget *over)
{
    // The dialog lives on the stack for the length of exec. The result needs no look, since accept
    // has already written the settings by the time exec returns.
    PageSetupDialog dialog(report, help, dialogs, over);
    centreWindow(&dialog, over);
    dialog.exec();
}

void PageSetupDialog::fill()
{
    const PrintSettings &settings = m_report.printSettings();
    // Same order as the Margin enum, so that each value lands in its own field.
    const int margins[4] = {settings.topMargin, settings.bottomMargin, settings.leftMargin, settings.rightMargin};
    for (int i = 0; i < 4; ++i) {
        m_margins[i]->setPosition(margins[i]);
        m_margins[i]->writePosition();
    }
    const QString *texts[2] = {&settings.headerText, &settings.footerText};
    // Despite their names, printHeader and printFooter are tied to the "Print on the first page"
    // boxes here and in accept.
    const bool first[2] = {settings.printHeader, settings.printFooter};
    const QString *alignments[2] = {&settings.headerAlignment, &settings.footerAlignment};
    // The fonts must be copied before the loop below, because showFont reads m_fonts and not the
    // settings.
    m_fonts[0] = settings.headerFont;
    m_fonts[1] = settings.footerFont;
    for (int band = 0; band < 2; ++band) {
        m_text[band]->setText(*texts[band]);
        m_firstPage[band]->setChecked(first[band]);
        showFont(Band(band));
        // Cleared first, so the text stays empty and no button is latched by this loop when the
        // stored name is none of the three. The comparison is exact, including case.
        m_alignment[band].clear();
        for (int a = 0; a < 3; ++a) {
            if (*alignments[band] == QLatin1String(AlignmentNames[a]))
                chooseAlignment(Band(band), a);
        }
    }
}

void PageSetupDialog::showFont(Band band)
{
    const FontSetting &setting = m_fonts[int(band)];
    QFont font = setting.toQFont();
    // The field previews family, style and colour at a fixed 10 points, so a large header font
    // can't stretch the dialog. The chosen size stays in m_fonts, which is what accept stores.
    font.setPointSize(10);
    QLineEdit *field = m_text[int(band)];
    field->setFont(font);
    QPalette palette = field->palette();
    // The field's own palette is passed along with the stored colour, and only the text role is
    // replaced.
    palette.setColor(QPalette::Text, toQColor(setting.color, palette));
    field->setPalette(palette);
}

// Latches the chosen button and releases the other two, so one at most is latched in a band. The
// index must be 0 to 2, as it is used on AlignmentNames unchecked.
void PageSetupDialog::chooseAlignment(Band band, int alignment)
{
    for (int a = 0; a < 3; ++a)
        m_align[int(band)][a]->setLatched(a == alignment);
    m_alignment[int(band)] = QString::fromLatin1(AlignmentNames[alignment]);
}

void PageSetupDialog::chooseFont(Band band)
{
    // Stands in when the caller passed no dialogs object; it lives only for this call.
    OptionsDialogs fallback;
    OptionsDialogs &dialogs = m_dialogs ? *m_dialogs : fallback;
    // No value means the font dialog gave no choice, and the band then keeps its font and preview.
    if (const auto chosen = dialogs.chooseFont(this, m_fonts[int(band)])) {
        m_fonts[int(band)] = *chosen;
        showFont(band);
    }
}

void PageSetupDialog::choosePaper()
{
    // Printer, paper size and orientation belong to the report window's printer: kept whatever
    // the answer, as a printer setup is.
    m_report.printing().choosePaper(this);
}

void PageSetupDialog::accept()
{
    // Works on a copy, so a rejected margin leaves the report's settings untouched and settings
    // that have no control here keep their values.
    PrintSettings settings = m_report.printSettings();
    settings.topMargin = m_margins[Top]->position();
    settings.bottomMargin = m_margins[Bottom]->position();
    settings.leftMargin = m_margins[Left]->position();
    settings.rightMargin = m_margins[Right]->position();
    settings.headerFont = m_fonts[0];
    settings.headerText = m_text[0]->text();
    settings.printHeader = m_firstPage[0]->isChecked();
    settings.footerFont = m_fonts[1];
    settings.footerText = m_text[1]->text();
    settings.printFooter = m_firstPage[1]->isChecked();
    settings.headerAlignment = m_alignment[0];
    settings.footerAlignment = m_alignment[1];
    // The full sheet in millimeters, the unit of the margins. It is read now and not when the
    // dialog opens, so paper picked through choosePaper in the meantime counts.
    const QSizeF paper = m_report.printing().device().pageLayout().fullRect(QPageLayout::Millimeter).size();
    const MarginFault fault = marginFault(settings, paper);
    if (fault != MarginFault::None) {
        showMessage(this, MessageKind::Warning,
                    uiText("Margins error message", "The margins leave no room on the page."));
        // Takes the user to the first margin of the direction at fault: Top for a vertical fault,
        // Left otherwise. The return keeps the dialog open with the entries as typed.
        m_margins[fault == MarginFault::Down ? Top : Left]->edit()->setFocus();
        return;
    }
    // The single place where the report's settings change. It precedes the base accept, so they
    // are in place when the dialog closes.
    m_report.printSettings() = settings;
    QDialog::accept();
}

void PageSetupDialog::showEvent(QShowEvent *event)
{
    // A dialog can get more than one show event, so the guard is created only if it isn't held
    // yet. It stays until done releases it.
    if (!m_up)
        m_up.emplace();
    QDialog::showEvent(event);
}

// QDialog routes both accept and reject through here, so OK, Cancel and closing the window all
// release the guard.
void PageSetupDialog::done(int result)
{
    m_up.reset();
    QDialog::done(result);
}
