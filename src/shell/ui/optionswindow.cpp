/*
 * Edits a working copy of the program's options on seven pages chosen from a tree. The constructor
 * builds the widgets, sets their texts, connects each control to its field in `m_options` and
 * fills the controls from there; `m_filling` silences the handlers during such fills. Showing the
 * window starts a session in which the handlers also note what else Save must refresh. Save checks
 * the input, applies the outward effects, writes the settings and closes. Closing by any route
 * reloads the stored options, which is how Cancel discards the edits.
 */
#include "shell/ui/optionswindow.h"
#include "shell/ui/numbercheck.h"
#include "shell/ui/colorswatch.h"

#include "controls/core/plaintooltip.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/focusleaving.h"
#include "controls/plainlabel.h"
#include "platform/soundplayer.h"
#include "shell/appcontext.h"
#include "shell/colorvalue.h"
#include "shell/messageboxflag.h"
#include "shell/notecolors.h"
#include "shell/pickerstart.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/customtitles.h"
#include "shell/ui/help.h"
#include "shell/ui/hotkeycapture.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/optionswidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QColor kFrameBlue(55, 155, 205);

// Empties a list and fills it again with `items`, keeping the selected index; no change handler runs.
void refill(QComboBox *combo, const QStringList &items)
{
    // Clearing moves the index to -1 and adding items moves it to 0. Without the blocker those
    // moves would reach the handlers as if the user had made a choice.
    const QSignalBlocker blocker(combo);
    // Read before `clear`, which loses it. Restoring by index works because a translated list has
    // the same entries in the same order.
    const int index = combo->currentIndex();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(index);
}

QStringList itemsOf(const QComboBox *combo)
{
    // Lets one translated list serve several drop-downs: it is filled once and its texts are
    // copied to the others.
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

QString withoutTrailingColon(QString text)
{
    // Takes off one colon at most, so "Priority:" becomes "Priority" and a text without a colon is
    // left as it is.
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

bool isExistingFile(const QString &path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

int maximumAgeOfUnit(int unit)
{
    // The limit is asked of a throwaway options object with only the unit set, so the rule stays
    // in `AppointmentOptions` and `m_options` is not touched.
    AppointmentOptions probe;
    probe.deleteAgeUnit = unit;
    return probe.maximumDeleteAge();
}

// Places controls on one page at design coordinates and names them. The page must already carry a
// `DesignLayout`, as those from `newPage` do: the cast in the constructor is not checked. The
// builder keeps plain pointers and is needed only while a page is being built.
class PageBuilder
{
public:
    explicit PageBuilder(QWidget *page) : m_page(page), m_layout(static_cast<DesignLayout *>(page->layout())) {}

    // Gives back the widget in its own type, so a page can create, place, name and store a control
    // in a single statement.
    template <typename W>
    W *place(W *widget, int x, int y, int w, int h, const char *name,
             Qt::Orientations grow = Qt::Horizontal | Qt::Vertical)
    {
        m_layout->addWidget(widget, QRect(x, y, w, h), grow);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }
    QCheckBox *check(int x, int y, int w, const char *name) { return place(new QCheckBox, x, y, w, 17, name); }
    QRadioButton *radio(int x, int y, int w, const char *name) { return place(new QRadioButton, x, y, w, 17, name); }
    QLabel *label(int x, int y, int w, const char *name) { return place(plainLabel(new QLabel), x, y, w, 16, name); }
    QLabel *subHeading(int x, int y, const char *name)
    {
        QLabel *l = label(x, y, 260, name);
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, optionsHeadingBlue);
        l->setPalette(pal);
        return l;
    }
    // A file name or a value that must not widen the page grows in height only.
    BlueFrame *frame(QWidget *inner, int x, int y, int w, int h, const char *name,
                     Qt::Orientations grow = Qt::Horizontal | Qt::Vertical)
    {
        // The frame takes the place in the layout and the control sits inside it.
        // `applyEnablingRules` relies on this when it disables a control's parent to grey both.
        // For the name "colorCombo" the frame is called "colorComboFrame".
        auto *f = new BlueFrame(inner, m_page);
        m_layout->addWidget(f, QRect(x, y, w, h), grow);
        f->setObjectName(QString::fromLatin1(name) + QStringLiteral("Frame"));
        inner->setObjectName(QString::fromLatin1(name));
        return f;
    }
    QComboBox *combo(int x, int y, int w, const char *name, int items)
    {
        // The blank items hold the places of the real ones: index 0 is selected from the start,
        // and `refill` carries that index over when `setTexts` brings the words.
        auto *c = new FittingComboBox;
        c->setFrame(false);
        for (int i = 0; i < items; ++i)
            c->addItem(QString());
        frame(c, x, y, w, 20, name);
        return c;
    }
    NumericEdit *numeric(int x, int y, int minimum, int maximum, const char *name)
    {
        auto *n = new NumericEdit;
        // The range set here is what `checkNumber` clamps to and what the range message quotes.
        n->setRange(minimum, maximum);
        frame(n, x, y, 46, 20, name);
        return n;
    }
    QLabel *fileLabel(int x, int y, int w, const char *name, BlueFrame **outFrame)
    {
        // Returns the label for its text and hands out its frame separately, because the enabling
        // rules switch the frame. The width is kept fixed so that a long path is shortened instead
        // of widening the page.
        auto *l = plainLabel(new QLabel);
        l->setIndent(3);
        *outFrame = frame(l, x, y, w, 20, name, Qt::Vertical);
        return l;
    }
    void separator(int y)
    {
        // The line is a plain widget one pixel high, coloured through its window colour. It shows
        // only because `setAutoFillBackground` makes the widget paint that colour.
        auto *line = new QWidget(m_page);
        m_layout->addWidget(line, QRect(8, y, 268, 1), {}, DesignLayout::Across::Stretch);
        QPalette pal = line->palette();
        pal.setColor(QPalette::Window, kFrameBlue);
        line->setPalette(pal);
        line->setAutoFillBackground(true);
    }

private:
    QWidget *m_page;
    DesignLayout *m_layout;
};

} // namespace

// --- The standard dialogs -------------------------------------------------------------------

QString OptionsDialogs::openSoundFile(QWidget *parent, const QString &start)
{
    // An empty string means the user cancelled, and `pickSound` then leaves the option alone.
    return QFileDialog::getOpenFileName(parent, QString(), start, QStringLiteral("audio (*.wav)"));
}

QString OptionsDialogs::saveBackupFile(QWidget *parent, const QString &preset)
{
    // Choosing a file here writes nothing to it, so an existing file is accepted without the
    // question about overwriting.
    return QFileDialog::getSaveFileName(parent, QString(), preset, QStringLiteral("*.cab"), nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

std::optional<FontSetting> OptionsDialogs::chooseFont(QWidget *parent, const FontSetting &font)
{
    // The font dialog with the colour among its effects: Qt's font chooser and a colour button.
    QDialog dialog(parent);
    // The dialog lives on the stack for one run. The result is put together only after OK, and a
    // cancelled dialog returns nothing, whatever was tried in it.
    dialog.setWindowTitle(uiText("Font", "Font"));
    auto *chooser = new QFontDialog(font.toQFont(), &dialog);
    // The buttons come from the outer dialog, which also covers the colour. The platform's own
    // font dialog could not be embedded as a child widget, hence the Qt one.
    chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    // A dialog is a window of its own by default; these flags make the chooser an ordinary child
    // that the layout can hold.
    chooser->setWindowFlags(Qt::Widget);
    // Embedded, the chooser still answers Esc as a dialog and hides itself: the whole dialog goes.
    QObject::connect(chooser, &QDialog::rejected, &dialog, &QDialog::reject);
    // The lambdas below hold this local by reference. That works because they run only while
    // `exec` is running in this same function.
    ColorValue color = font.color;
    auto *colorButton = new QToolButton(&dialog);
    colorButton->setFixedSize(40, 20);
    const auto showColor = [colorButton, &color] {
        QPixmap swatch(32, 12);
        swatch.fill(toQColor(color));
        colorButton->setIcon(QIcon(swatch));
        colorButton->setIconSize(swatch.size());
    };
    showColor();
    QObject::connect(colorButton, &QToolButton::clicked, &dialog, [&dialog, &color, showColor] {
        const QColor chosen = QColorDialog::getColor(toQColor(color), &dialog);
        // A cancelled colour dialog gives an invalid colour; the former one then stays, on the
        // button and in the result.
        if (chosen.isValid()) {
            color = fromQColor(chosen);
            showColor();
        }
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(plainLabel(new QLabel(uiText("Font dialog color", "Color:"), &dialog)));
    colorRow->addWidget(colorButton);
    colorRow->addStretch();
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QFont chosen = chooser->currentFont();
    FontSetting result;
    result.name = chosen.family();
    // Qt reports a point size of -1 for a font whose size was set in pixels. The size passed in is
    // kept in that case, so no negative size reaches the settings.
    result.pointSize = chosen.pointSize() > 0 ? chosen.pointSize() : font.pointSize;
    result.color = color;
    result.bold = chosen.bold();
    result.italic = chosen.italic();
    result.underline = chosen.underline();
    result.strikeOut = chosen.strikeOut();
    return result;
}

std::optional<QColor> OptionsDialogs::chooseColor(QWidget *parent, const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent);
    // Turns Qt's invalid colour, its sign for a cancelled dialog, into an empty optional that
    // `colorChosen` can test.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

// --- Construction ---------------------------------------------------------------------------

OptionsWindow::OptionsWindow(AppContext &context, const HelpService &help, SoundPlayer &sound, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                  | Qt::WindowCloseButtonHint)
    , m_context(context)
    , m_options(*context.options())
    , m_help(help)
    , m_sound(sound)
    , m_noHooks(std::make_unique<OptionsWindowHooks>())
    , m_ownTitles(std::make_unique<CustomTitles>())
    , m_standardDialogs(std::make_unique<OptionsDialogs>())
    , m_autostart(AutostartEntry::standard())
    , m_programFile(QCoreApplication::applicationFilePath())
{
    // These three pointers are never null: they start at the window's own defaults, and the
    // setters return to those when given null. The rest of the class therefore calls through them
    // without checking.
    m_hooks = m_noHooks.get();
    m_titles = m_ownTitles.get();
    m_dialogs = m_standardDialogs.get();

    setObjectName(QStringLiteral("OptionsWindow"));
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(244, 244, 244));
    setPalette(pal);
    setAutoFillBackground(true);

    // The design at the default font; a larger font or a longer text grows the window.
    auto *layout = new DesignLayout(QSize(453, 298), this);
    // The window is kept at the size its layout asks for, so it grows with fonts and texts but
    // cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *bodyLayout = new QHBoxLayout;
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(6);
    // Both must run before the lines below, which reach the frames through the parents of the tree
    // and of the page stack.
    buildTree();
    buildPages();
    // The tree stands one pixel inside the pages' frame at the top and the bottom.
    auto *treeColumn = new QVBoxLayout;
    treeColumn->setContentsMargins(0, 1, 0, 1);
    treeColumn->addWidget(m_tree->parentWidget());
    bodyLayout->addLayout(treeColumn);
    // The stack sits in a panel and the panel in its blue frame, so the frame is two parents up;
    // for the tree it is one.
    bodyLayout->addWidget(m_pages->parentWidget()->parentWidget());
    layout->addLayout(bodyLayout, QRect(6, 6, 441, 253));

    m_defaultButton = new DialogButton(this);
    m_defaultButton->setObjectName(QStringLiteral("defaultButton"));
    layout->addWidget(m_defaultButton, QRect(6, 267, 85, 25));
    m_saveButton = new DialogButton(this);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // Save and Cancel keep to the right edge when the window grows. At design size Save ends at
    // 356, Cancel starts at 362 and ends at 447, which leaves a margin of 6 in the width of 453.
    layout->addWidget(m_saveButton, QRect(271, 267, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_saveButton->setDefault(true);
    m_cancelButton = new DialogButton(this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(m_cancelButton, QRect(362, 267, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancelButton->setCancel(true);
    connect(m_defaultButton, &DialogButton::clicked, this, &OptionsWindow::restoreDefaults);
    connect(m_saveButton, &DialogButton::clicked, this, [this] { save(); });
    connect(m_cancelButton, &DialogButton::clicked, this, &QDialog::reject);

    // Called directly because `translateTexts` does nothing without an active language, and the
    // controls need their built-in English texts even then.
    setTexts();
    // Before any language loads the label keeps the colon of its design text.
    if (!activeTextSource())
        m_initialColorLabel->setText(m_initialColorLabel->text() + QLatin1Char(':'));

    connectControls();
    // Set before `fillControls`, which ends by drawing the font label from this copy rather than
    // from `m_options`.
    m_pendingFont = m_options.defaultFont;
    m_runAtStartupCheck->setChecked(true);
    // Whether the program starts with the session is not among the options; the box is set from
    // the entry found on the system.
    detectStartupEntry();
    fillControls();
    // Read after the fill, so that a cancelled custom colour has a valid entry to return to.
    m_lastColorIndex = m_colorCombo->currentIndex();

    m_tree->expandAll();
    // Node 1 is the General page's entry; node 0 is the group above it. Selecting goes through the
    // tree, whose handler from `buildTree` turns the page.
    selectNode(1);
    setTabOrder(m_tree, m_runAtStartupCheck);
    activateLayouts(this);
}

OptionsWindow::~OptionsWindow() = default;

// The window does not take ownership of what these three setters receive. An owner that goes away
// first must pass null, as `OptionsCommand` does for the hooks and the titles in its destructor.
void OptionsWindow::setHooks(OptionsWindowHooks *hooks) { m_hooks = hooks ? hooks : m_noHooks.get(); }
void OptionsWindow::setCustomTitles(CustomTitles *titles) { m_titles = titles ? titles : m_ownTitles.get(); }
void OptionsWindow::setDialogs(OptionsDialogs *dialogs) { m_dialogs = dialogs ? dialogs : m_standardDialogs.get(); }

void OptionsWindow::buildTree()
{
    auto *frame = new BlueFrame(new QTreeWidget, this);
    // The designed width; `setTexts` widens it when a node's text needs more room.
    frame->setFixedWidth(148);
    frame->setMinimumHeight(251);
    // The tree's own height hint is ignored, so the height follows the pages beside it and does
    // not fall below the minimum set above.
    frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    m_tree = static_cast<QTreeWidget *>(frame->inner());
    m_tree->setObjectName(QStringLiteral("pageTree"));
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHeaderHidden(true);
    m_tree->setIndentation(23);
    m_tree->setRootIsDecorated(false); // the groups stay open; their children keep the full width
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    const QStyle *s = style();
    const QIcon closedGroup = s->standardIcon(QStyle::SP_DirClosedIcon);
    // One picture for each page entry, in tree order. The two groups have folder icons instead and
    // take no place in this array.
    const QIcon pictures[] = {s->standardIcon(QStyle::SP_ComputerIcon), s->standardIcon(QStyle::SP_MediaVolume),
                              s->standardIcon(QStyle::SP_FileDialogDetailedView),
                              s->standardIcon(QStyle::SP_DriveHDIcon), s->standardIcon(QStyle::SP_FileDialogListView),
                              s->standardIcon(QStyle::SP_FileDialogContentsView),
                              s->standardIcon(QStyle::SP_MessageBoxInformation)};
    // The node numbers used throughout the class are fixed here: group 0 has children 1 to 4 and
    // group 5 has children 6 to 8. `setTexts` and `selectNode` index `m_nodes` by them.
    for (int group : {0, 5}) {
        auto *item = new QTreeWidgetItem(m_tree);
        item->setIcon(0, closedGroup);
        m_nodes[size_t(group)] = item;
        const int children = group == 0 ? 4 : 3;
        for (int c = 1; c <= children; ++c) {
            auto *child = new QTreeWidgetItem(item);
            const int index = group + c;
            // Group 5 has no picture, so the entries after it shift by one more: node 4 takes
            // picture 3 and node 6 takes picture 4.
            child->setIcon(0, pictures[index <= 4 ? index - 1 : index - 2]);
            m_nodes[size_t(index)] = child;
        }
    }
    // Connected before the constructor expands the tree, so the groups change from the closed
    // folder to the open one by this same handler.
    connect(m_tree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirOpenIcon)); });
    connect(m_tree, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon)); });
    // The tree is the only switch between pages. Code that wants another page selects its node,
    // which keeps tree and stack in step.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        const auto at = std::find(m_nodes.begin(), m_nodes.end(), current);
        // Also catches a null current item, which matches none of the nodes.
        if (at == m_nodes.end())
            return;
        // A node for which no page is returned leaves the page shown as it was.
        if (const auto page = pageOfOptionsNode(int(at - m_nodes.begin())))
            m_pages->setCurrentIndex(int(*page));
    });
}

void OptionsWindow::buildPages()
{
    auto *panel = new QWidget;
    // Makes the frame the panel's parent. The pointer need not be kept, since the constructor
    // finds the frame again from the stack.
    new BlueFrame(panel, this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(panel);
    m_pages->setObjectName(QStringLiteral("pages"));
    panelLayout->addWidget(m_pages);
    // The order must follow the values of `OptionsPage`, because the stack index is cast to that
    // type and back, for example in `currentPage` and `checkEmptyNumbers`.
    for (QWidget *page : {buildGeneralPage(), buildSoundPage(), buildAdditionalPage(), buildBackupPage(),
                          buildAppointmentsPage(), buildAddressBookPage(), buildRemindersPage()}) {
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, Qt::white);
        page->setPalette(pal);
        // Without this the page would not paint the white set in its palette, and the window's
        // grey would show through.
        page->setAutoFillBackground(true);
        m_pages->addWidget(page);
    }
}

namespace {
QWidget *newPage(std::array<PageHeading *, OptionsPageCount> &headings, OptionsPage which, const char *name)
{
    auto *page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    // `PageBuilder` casts the page's layout to this very type, so it has to be installed before a
    // builder is made for the page.
    auto *layout = new DesignLayout(QSize(285, 251), page);
    auto *heading = new PageHeading(page);
    layout->addWidget(heading, QRect(3, 3, 279, 20), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::Stretch);
    heading->setObjectName(QString::fromLatin1(name) + QStringLiteral("Heading"));
    // Stored by page value, so that `setTexts` can reach a heading without knowing its widget's
    // name.
    headings[size_t(which)] = heading;
    return page;
}
} // namespace

QWidget *OptionsWindow::buildGeneralPage()
{
    // The page builders create controls without words or values. Texts come from `setTexts`,
    // values from `fillControls` and behaviour from `connectControls`, so a new control has to be
    // added in each of those places.
    QWidget *page = newPage(m_headings, OptionsPage::General, "generalPage");
    PageBuilder b(page);
    m_runAtStartupCheck = b.check(10, 32, 265, "runAtStartupCheck");
    m_splashCheck = b.check(10, 52, 265, "splashCheck");
    m_openAtRunCheck = b.check(10, 72, 265, "openAtRunCheck");
    b.separator(96);
    m_openTodayCheck = b.check(10, 104, 265, "openTodayCheck");
    m_showClockCheck = b.check(10, 124, 265, "showClockCheck");
    m_startPageLabel = b.label(12, 150, 90, "startPageLabel");
    m_startPageCombo = b.combo(105, 148, 150, "startPageCombo", 5);
    b.separator(176);
    m_deleteConfirmationCheck = b.check(10, 184, 265, "deleteConfirmationCheck");
    b.separator(208);
    m_hotKeyLabel = b.label(12, 221, 60, "hotKeyLabel");
    m_hotKeyEdit = new QLineEdit;
    m_hotKeyEdit->setFrame(false);
    new HotKeyCapture(m_hotKeyEdit);
    // Grows in height only, so a long key combination does not widen the page.
    b.frame(m_hotKeyEdit, 72, 219, 95, 20, "hotKeyEdit", Qt::Vertical);
    m_hotKeyTailLabel = b.label(173, 221, 105, "hotKeyTailLabel");
    return page;
}

QWidget *OptionsWindow::buildSoundPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::Sound, "soundPage");
    PageBuilder b(page);
    m_appointmentSoundHeading = b.subHeading(10, 32, "appointmentSoundHeading");
    m_appointmentSoundCheck = b.check(10, 52, 200, "appointmentSoundCheck");
    // The frame is kept next to the label because the enabling rules grey it together with the two
    // buttons when the sound is off.
    m_appointmentSoundLabel = b.fileLabel(10, 74, 210, "appointmentSoundLabel", &m_appointmentSoundFrame);
    m_appointmentSoundBrowse = b.place(new GlyphButton(GlyphButton::Glyph::Browse), 226, 74, 20, 20,
                                       "appointmentSoundBrowse");
    m_appointmentSoundTest = b.place(new GlyphButton(GlyphButton::Glyph::Test), 250, 74, 20, 20,
                                     "appointmentSoundTest");
    b.separator(106);
    m_addressSoundHeading = b.subHeading(10, 114, "addressSoundHeading");
    m_addressSoundCheck = b.check(10, 134, 200, "addressSoundCheck");
    m_addressSoundLabel = b.fileLabel(10, 156, 210, "addressSoundLabel", &m_addressSoundFrame);
    m_addressSoundBrowse = b.place(new GlyphButton(GlyphButton::Glyph::Browse), 226, 156, 20, 20,
                                   "addressSoundBrowse");
    m_addressSoundTest = b.place(new GlyphButton(GlyphButton::Glyph::Test), 250, 156, 20, 20,
                                 "addressSoundTest");
    return page;
}

QWidget *OptionsWindow::buildAdditionalPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::Additional, "additionalPage");
    PageBuilder b(page);
    m_stickersHeading = b.subHeading(10, 30, "stickersHeading");
    m_initialColorLabel = b.label(12, 50, 80, "initialColorLabel");
    m_randomColorRadio = b.radio(95, 49, 120, "randomColorRadio");
    m_selectedColorRadio = b.radio(95, 71, 75, "selectedColorRadio");
    m_colorCombo = new FittingComboBox;
    m_colorCombo->setFrame(false);
    m_colorCombo->setIconSize(QSize(15, 15));
    // Runs up to and including the custom colour, so that entry is the last. `setTexts` rebuilds
    // the list from its own array of names, which has to have the same length and order for the
    // stored index to keep its meaning.
    for (int i = 0; i <= OptionIndex::CustomStickerColorIndex; ++i)
        m_colorCombo->addItem(noteColorSwatch(i), QString());
    b.frame(m_colorCombo, 172, 69, 103, 21, "colorCombo");
    b.separator(98);
    m_deleteHeading = b.subHeading(10, 104, "deleteHeading");
    m_deleteOldCheck = b.check(10, 124, 135, "deleteOldCheck");
    // The upper bound of 5 is only a start: `fillControls` and `setAgeBound` replace it with the
    // maximum for the chosen unit.
    m_deleteAgeEdit = b.numeric(148, 122, 1, 5, "deleteAgeEdit");
    m_deleteAgeUnitCombo = b.combo(199, 122, 76, "deleteAgeUnitCombo", 3);
    b.separator(152);
    m_textEditorHeading = b.subHeading(10, 158, "textEditorHeading");
    m_defaultFontLabel = b.label(12, 181, 80, "defaultFontLabel");
    auto *fontName = plainLabel(new QLabel);
    fontName->setIndent(3);
    b.frame(fontName, 95, 179, 150, 20, "fontNameLabel", Qt::Vertical);
    m_fontNameLabel = fontName;
    m_fontButton = b.place(new GlyphButton(GlyphButton::Glyph::Font), 252, 179, 20, 20, "fontButton");
    return page;
}

QWidget *OptionsWindow::buildBackupPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::Backup, "backupPage");
    PageBuilder b(page);
    m_autoBackupCheck = b.check(10, 36, 150, "autoBackupCheck");
    // An interval of 0 days cannot be entered; switching the backup off is the check box's job.
    m_backupIntervalEdit = b.numeric(162, 34, 1, 60, "backupIntervalEdit");
    m_backupDaysLabel = b.label(220, 36, 55, "backupDaysLabel");
    m_backupFileCaption = b.label(12, 66, 200, "backupFileCaption");
    m_backupFileLabel = b.fileLabel(12, 86, 232, "backupFileLabel", &m_backupFileFrame);
    m_backupFileBrowse = b.place(new GlyphButton(GlyphButton::Glyph::Browse), 250, 86, 20, 20, "backupFileBrowse");
    m_backupConfirmationCheck = b.check(10, 118, 265, "backupConfirmationCheck");
    return page;
}

QWidget *OptionsWindow::buildAppointmentsPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::Appointments, "appointmentsPage");
    PageBuilder b(page);
    m_displayFieldsLabel = b.label(12, 32, 200, "displayFieldsLabel");
    m_beginCheck = b.check(20, 54, 110, "beginCheck");
    // Four places for Automatic, Date, Time, and Date and Time. The end format has the same four,
    // copied from this list.
    m_beginFormatCombo = b.combo(135, 52, 135, "beginFormatCombo", 4);
    m_endCheck = b.check(20, 78, 110, "endCheck");
    m_endFormatCombo = b.combo(135, 76, 135, "endFormatCombo", 4);
    m_priorityCheck = b.check(20, 102, 200, "priorityCheck");
    m_completionCheck = b.check(20, 124, 200, "completionCheck");
    b.separator(150);
    m_reminderCheck = b.check(10, 162, 135, "reminderCheck");
    // A reminder may be 0 units ahead, whereas the snooze fields on the reminders page start at 1.
    m_reminderEdit = b.numeric(148, 160, 0, 100, "reminderEdit");
    m_reminderUnitCombo = b.combo(199, 160, 76, "reminderUnitCombo", 4);
    return page;
}

QWidget *OptionsWindow::buildAddressBookPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::AddressBook, "addressBookPage");
    PageBuilder b(page);
    m_whichTitleLabel = b.label(12, 32, 268, "whichTitleLabel");
    m_defaultTitleRadio = b.radio(20, 54, 200, "defaultTitleRadio");
    m_customTitleRadio = b.radio(20, 78, 110, "customTitleRadio");
    m_selectFieldsButton = new QToolButton;
    m_selectFieldsButton->setAutoRaise(true);
    QFont bold = m_selectFieldsButton->font();
    bold.setBold(true);
    m_selectFieldsButton->setFont(bold);
    QPalette pal = m_selectFieldsButton->palette();
    // Only the active and inactive groups get the blue. The disabled group keeps its own colour,
    // so the button still looks disabled when the default title is chosen.
    pal.setColor(QPalette::Active, QPalette::ButtonText, optionsHeadingBlue);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, optionsHeadingBlue);
    m_selectFieldsButton->setPalette(pal);
    setHandCursor(m_selectFieldsButton);
    b.frame(m_selectFieldsButton, 135, 76, 110, 21, "selectFieldsButton");
    b.separator(108);
    m_birthdayReminderCheck = b.check(10, 120, 135, "birthdayReminderCheck");
    m_birthdayReminderEdit = b.numeric(148, 118, 0, 100, "birthdayReminderEdit");
    // Two units only, days and weeks. Index 0 therefore means days here, while in the appointment
    // reminder's list it means minutes.
    m_birthdayReminderUnitCombo = b.combo(199, 118, 76, "birthdayReminderUnitCombo", 2);
    return page;
}

QWidget *OptionsWindow::buildRemindersPage()
{
    QWidget *page = newPage(m_headings, OptionsPage::Reminders, "remindersPage");
    PageBuilder b(page);
    m_snoozeLabel = b.label(12, 32, 260, "snoozeLabel");
    m_appointmentSnoozeLabel = b.label(20, 58, 95, "appointmentSnoozeLabel");
    m_appointmentSnoozeEdit = b.numeric(118, 56, 1, 100, "appointmentSnoozeEdit");
    // The four units are those of the appointment reminder; `setTexts` copies them from its list.
    m_appointmentSnoozeUnitCombo = b.combo(175, 56, 95, "appointmentSnoozeUnitCombo", 4);
    m_addressSnoozeLabel = b.label(20, 84, 95, "addressSnoozeLabel");
    m_addressSnoozeEdit = b.numeric(118, 82, 1, 100, "addressSnoozeEdit");
    m_addressSnoozeUnitCombo = b.combo(175, 82, 95, "addressSnoozeUnitCombo", 4);
    return page;
}

// --- Texts ----------------------------------------------------------------------------------

void OptionsWindow::translateTexts()
{
    // Without a language the texts set by the constructor stay, including the colon it adds to the
    // initial colour label.
    if (!activeTextSource())
        return;
    setTexts();
}

void OptionsWindow::setTexts()
{
    // Sets every text of the window and can run again at a language change. Some texts are read
    // back from controls set earlier in this method, so the order of the statements matters.
    const auto heading = [this](OptionsPage page, const QString &text) { m_headings[size_t(page)]->setText(text); };
    const auto setNode = [this](int index, const QString &text) { m_nodes[size_t(index)]->setText(0, text); };

    // Tree and page headings.
    const QString windowCaption = uiText("Options window", "Options");
    setWindowTitle(windowCaption);
    setNode(0, windowCaption);
    setNode(1, uiText("General options", "General"));
    setNode(2, uiText("Sound options", "Sound"));
    setNode(3, uiText("Additional options", "Additional"));
    setNode(4, uiText("Backup options", "Backup"));
    heading(OptionsPage::General, uiText("General options 1", "General options"));
    heading(OptionsPage::Sound, uiText("Sound options 1", "Sound options"));
    heading(OptionsPage::Additional, uiText("Additional options 1", "Additional options"));
    heading(OptionsPage::Backup, uiText("Backup options 1", "Backup options"));
    setNode(5, uiText("Preferences", "Preferences"));
    setNode(6, uiText("Appointments", "Appointments"));
    // Pages of the second group use their tree entry's text as heading, so the node must be set
    // first. The snooze labels below take the same texts.
    heading(OptionsPage::Appointments, m_nodes[6]->text(0));
    setNode(7, uiText("Address Book", "Address Book"));
    heading(OptionsPage::AddressBook, m_nodes[7]->text(0));
    setNode(8, uiText("Reminders option", "Reminders"));
    heading(OptionsPage::Reminders, m_nodes[8]->text(0));
    m_appointmentSnoozeLabel->setText(m_nodes[6]->text(0));
    m_addressSnoozeLabel->setText(m_nodes[7]->text(0));

    // General.
    m_runAtStartupCheck->setText(uiText("Options Run Ambrell at startup", "Start with the desktop session"));
    m_splashCheck->setText(uiText("Options Show splash screen at startup", "Show splash screen at startup"));
    m_openAtRunCheck->setText(uiText("Options Open Ambrell at run", "Open Ambrell at run"));
    m_openTodayCheck->setText(uiText("Options Open Today window at startup", "Open \"Today\" window at startup"));
    m_showClockCheck->setText(uiText("Show a clock in the Main window", "Show a clock in the main window"));
    m_startPageLabel->setText(uiText("Options Open at run", "Open at run:"));
    // The position in this list is what gets stored as the start page. Entries may be reworded but
    // not reordered, or a saved choice would mean another page.
    refill(m_startPageCombo, {uiText("Last used mode", "Last used mode"), uiText("Appointments", "Appointments"),
                              uiText("Address Book", "Address Book"), uiText("Passwords", "Passwords"),
                              uiText("Notes", "Notes")});
    m_deleteConfirmationCheck->setText(
        uiText("Confirmation before deleting an entry", "Confirm before deleting an entry"));
    m_hotKeyLabel->setText(uiText("Hotkeys text", "Hotkeys:"));
    m_hotKeyTailLabel->setText(uiText("to call up the Ambrell text", "to call up Ambrell"));

    // Sound.
    m_appointmentSoundHeading->setText(uiText("Appointments", "Appointments"));
    m_addressSoundHeading->setText(uiText("Address Book", "Address Book"));
    const QString playSound = uiText("Options Play sound", "Play sound:");
    m_appointmentSoundCheck->setText(playSound);
    m_addressSoundCheck->setText(playSound);
    const QString browse = uiText("Button Browse", "Browse");
    m_appointmentSoundBrowse->setToolTip(plainToolTip(browse));
    m_addressSoundBrowse->setToolTip(plainToolTip(browse));
    m_backupFileBrowse->setToolTip(plainToolTip(browse));
    const QString test = uiText("Button Test", "Test");
    m_appointmentSoundTest->setToolTip(plainToolTip(test));
    m_addressSoundTest->setToolTip(plainToolTip(test));

    // Additional.
    m_stickersHeading->setText(uiText("Stickers", "Stickers"));
    m_initialColorLabel->setText(uiText("Options Initial color", "Initial color"));
    m_randomColorRadio->setText(uiText("Options Initial color (Random)", "Random"));
    m_selectedColorRadio->setText(uiText("Options Initial color (Selected)", "Selected:"));
    {
        const QStringList colors = {
            uiText("Color #1", "Color #1"), uiText("Color #2", "Color #2"), uiText("Color #3", "Color #3"),
            uiText("Color #4", "Color #4"), uiText("Color #5", "Color #5"), uiText("Color #6", "Color #6"),
            uiText("Color #7", "Color #7"), uiText("Color #8", "Color #8"), uiText("Color #9", "Color #9"),
            uiText("Color #10", "Color #10"), uiText("Custom color", "Custom...")};
        // `refill` cannot be used here because each entry carries its swatch as well. The steps
        // are the same: handlers blocked, index saved, list rebuilt, index restored.
        const QSignalBlocker blocker(m_colorCombo);
        const int index = m_colorCombo->currentIndex();
        m_colorCombo->clear();
        for (int i = 0; i < colors.size(); ++i)
            m_colorCombo->addItem(noteColorSwatch(i), colors.at(i));
        m_colorCombo->setCurrentIndex(index);
    }
    m_deleteHeading->setText(uiText("Appointments", "Appointments"));
    m_deleteOldCheck->setText(uiText("Options Delete entries after", "Delete entries after:"));
    // The order is the meaning of `deleteAgeUnit`: 0 years, 1 months, 2 days. The maximum age is
    // worked out from the same number.
    refill(m_deleteAgeUnitCombo, {uiText("Years", "Years"), uiText("Months", "Months"), uiText("Days", "Days")});
    m_textEditorHeading->setText(uiText("Text editor option", "Text editor"));
    m_defaultFontLabel->setText(uiText("Default font option", "Default font:"));
    m_fontButton->setToolTip(plainToolTip(uiText("Font", "Font")));

    // Backup.
    m_autoBackupCheck->setText(uiText("Run AutoBackup every option", "Run AutoBackup every:"));
    m_backupDaysLabel->setText(uiText("days 2", "days"));
    m_backupFileCaption->setText(uiText("Backup file option", "Backup file:"));
    // The language files spell this key with a Cyrillic capital Es (U+0421) for its first C.
    m_backupConfirmationCheck->setText(
        uiText("Options \u0421onfirmation before AutoBackup", "Confirm before running AutoBackup"));

    // Appointments.
    m_displayFieldsLabel->setText(uiText("Display fields", "Display fields:"));
    m_beginCheck->setText(uiText("Begin Date", "Begin Date"));
    m_endCheck->setText(uiText("End Date", "End Date"));
    // A check box stands without a colon here, while the shared text has one for its use as a
    // caption.
    m_priorityCheck->setText(withoutTrailingColon(uiText("Priority", "Priority:")));
    m_completionCheck->setText(withoutTrailingColon(uiText("Completion", "Completion:")));
    refill(m_beginFormatCombo, {uiText("Automatic color", "Automatic"), uiText("Date", "Date"),
                                uiText("Time", "Time"), uiText("Date and Time", "Date and Time")});
    // Copied from the begin list, which must have been filled just before.
    refill(m_endFormatCombo, itemsOf(m_beginFormatCombo));
    m_reminderCheck->setText(uiText("Default reminder option", "Default reminder"));
    // Takes the text of the appointment check box set one line earlier, so both read the same in
    // each language.
    m_birthdayReminderCheck->setText(m_reminderCheck->text());
    refill(m_reminderUnitCombo, {uiText("Minutes", "Minutes"), uiText("Hours", "Hours"), uiText("Days", "Days"),
                                 uiText("Weeks", "Weeks")});

    // Address Book.
    m_whichTitleLabel->setText(uiText("Which Title to show option", "Which Title to show in the current database:"));
    m_defaultTitleRadio->setText(uiText("Default Title", "Default Title"));
    m_customTitleRadio->setText(uiText("Custom Title", "Custom Title"));
    m_selectFieldsButton->setText(uiText("Select fields button", "Select fields..."));
    refill(m_birthdayReminderUnitCombo, {uiText("Days", "Days"), uiText("Weeks", "Weeks")});

    // Reminders and the buttons.
    m_snoozeLabel->setText(uiText("Default Snooze value option", "Default \"Snooze\" value:"));
    // Reads the unit list filled in the Appointments part above; moved before it, the snooze lists
    // would show the previous texts.
    refill(m_appointmentSnoozeUnitCombo, itemsOf(m_reminderUnitCombo));
    refill(m_addressSnoozeUnitCombo, itemsOf(m_reminderUnitCombo));
    m_defaultButton->setCaption(uiText("Default button", "Default"));
    m_saveButton->setCaption(uiText("Save", "Save"));
    m_cancelButton->setCaption(uiText("Cancel", "Cancel"));

    // The tree is as wide as its longest node needs in its font, never narrower than designed.
    const QFontMetrics treeMetrics(m_tree->font());
    // Starts at the designed width each time, so the tree can shrink again after a change to
    // shorter texts. A text 100 pixels wide needs 23 + 16 + 100 + 20 = 159 as a child, and the
    // tree widens to that; as a group it needs 136 and the tree stays at 148.
    int treeWidth = 148;
    for (const QTreeWidgetItem *item : m_nodes)
        treeWidth = std::max(treeWidth, (item->parent() ? m_tree->indentation() : 0) + m_tree->iconSize().width()
                                            + treeMetrics.horizontalAdvance(item->text(0)) + 20);
    // The parent is the blue frame, which carries the fixed width; the tree fills it.
    m_tree->parentWidget()->setFixedWidth(treeWidth);
}

QString OptionsWindow::rangeMessage(int minimum, int maximum)
{
    return numberRangeMessage(minimum, maximum);
}

// --- Controls and the model -----------------------------------------------------------------

void OptionsWindow::connectControls()
{
    // A handler that writes the model, runs the enabling rules and, while the window is shown,
    // sets a change flag. Nothing of it runs while the controls are being filled from the model.
    const auto onToggle = [this](QAbstractButton *button, auto write, bool *flag = nullptr) {
        // `write` and `flag` are captured by value, because the helper lambdas are gone once this
        // method returns. `flag` must point to something that lives as long as the window, such as
        // a member.
        connect(button, &QAbstractButton::toggled, this, [this, write, flag](bool on) {
            if (m_filling)
                return;
            write(on);
            applyEnablingRules();
            // The flags describe what the user did during one showing; changes while the window is
            // hidden do not count.
            if (flag && m_shown)
                *flag = true;
        });
    };
    // Like `onToggle`, but a negative index is dropped: it means an empty list or no selection and
    // must not reach the model. The enabling rules depend on no list, so they are not run.
    const auto onIndex = [this](QComboBox *combo, auto write, bool *flag = nullptr) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, write, flag](int index) {
            if (m_filling || index < 0)
                return;
            write(index);
            if (flag && m_shown)
                *flag = true;
        });
    };
    const auto onNumber = [this](NumericEdit *field, bool takeFocus, auto write) {
        // The list serves `checkEmptyNumbers` and the focus rule in `eventFilter`; a number field
        // left out of it could be saved while empty.
        m_numberFields.push_back({field, takeFocus});
        // The text takes two steps to the model: each edit is checked and becomes the field's
        // position, and only a changed position is written by the handler below. Rejected text
        // therefore never reaches `m_options`.
        connect(field->edit(), &QLineEdit::textChanged, this,
                [this, field, takeFocus] { checkNumber(field, takeFocus, true); });
        connect(field, &NumericEdit::positionChanged, this, [this, write](int value) {
            if (!m_filling)
                write(value);
        });
    };
    // The handlers keep this reference for the life of the window. It names the member itself, so
    // options loaded or reset later in the same object are still the ones written.
    Options &o = m_options;
    bool *view = &m_appointmentViewChanged;

    // General.
    onToggle(m_runAtStartupCheck, [](bool) {});
    onToggle(m_splashCheck, [&o](bool on) { o.general.splash = on; });
    onToggle(m_openAtRunCheck, [&o](bool on) { o.general.openAtStart = on; });
    onToggle(m_openTodayCheck, [&o](bool on) { o.general.openToday = on; });
    onToggle(m_showClockCheck, [&o](bool on) { o.general.showClock = on; });
    onIndex(m_startPageCombo, [&o](int i) { o.general.startPage = i; });
    onToggle(m_deleteConfirmationCheck, [&o](bool on) { o.general.deleteConfirmation = on; });
    // Only the text is kept while typing. The key itself is registered at Save, by `applyHotKey`.
    connect(m_hotKeyEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_filling)
            m_options.general.hotkey = text;
    });

    // Sound.
    onToggle(m_appointmentSoundCheck, [&o](bool on) { o.appointments.playSound = on; });
    onToggle(m_addressSoundCheck, [&o](bool on) { o.address.playSound = on; });
    connect(m_appointmentSoundBrowse, &GlyphButton::clicked, this, [this] { pickSound(true); });
    connect(m_addressSoundBrowse, &GlyphButton::clicked, this, [this] { pickSound(false); });
    connect(m_appointmentSoundTest, &GlyphButton::clicked, this, [this] { testSound(true); });
    connect(m_addressSoundTest, &GlyphButton::clicked, this, [this] { testSound(false); });

    // Additional.
    onToggle(m_randomColorRadio, [&o](bool on) { o.stickers.randomColor = on; });
    // Switching from one radio button to the other fires both handlers, one with on and one with
    // off, so the two stored flags stay opposite.
    onToggle(m_selectedColorRadio, [&o](bool on) { o.stickers.selectedColor = on; });
    // Has a handler of its own because choosing the last entry opens a dialog that can be
    // cancelled, so the index cannot simply be written.
    connect(m_colorCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling && index >= 0)
            colorChosen(index);
    });
    onToggle(m_deleteOldCheck, [&o](bool on) { o.appointments.deleteOld = on; });
    onNumber(m_deleteAgeEdit, true, [&o](int v) { o.appointments.deleteAge = v; });
    // The unit has to be in the model before the bound is renewed, since a smaller maximum can
    // change the age as well.
    onIndex(m_deleteAgeUnitCombo, [this](int i) {
        m_options.appointments.deleteAgeUnit = i;
        setAgeBound();
    });
    connect(m_fontButton, &GlyphButton::clicked, this, &OptionsWindow::pickFont);

    // Backup.
    onToggle(m_autoBackupCheck, [&o](bool on) { o.general.autoBackup = on; });
    onNumber(m_backupIntervalEdit, true, [&o](int v) { o.general.backupInterval = v; });
    connect(m_backupFileBrowse, &GlyphButton::clicked, this, &OptionsWindow::pickBackupFile);
    onToggle(m_backupConfirmationCheck, [&o](bool on) { o.general.backupConfirmation = on; });

    // Appointments: every change here re-applies the day list's columns at Save.
    onToggle(m_beginCheck, [&o](bool on) { o.appointmentView.showBegin = on; }, view);
    onIndex(m_beginFormatCombo, [&o](int i) { o.appointmentView.beginFormat = i; }, view);
    onToggle(m_endCheck, [&o](bool on) { o.appointmentView.showEnd = on; }, view);
    onIndex(m_endFormatCombo, [&o](int i) { o.appointmentView.endFormat = i; }, view);
    onToggle(m_priorityCheck, [&o](bool on) { o.appointmentView.showPriority = on; }, view);
    onToggle(m_completionCheck, [&o](bool on) { o.appointmentView.showCompletion = on; }, view);
    onToggle(m_reminderCheck, [&o](bool on) { o.appointmentView.defaultReminder = on; }, view);
    // Takes no flag: `checkNumber` marks the appointment view as changed for this one field.
    onNumber(m_reminderEdit, false, [&o](int v) { o.appointmentView.reminderValue = v; });
    onIndex(m_reminderUnitCombo, [&o](int i) { o.appointmentView.reminderUnit = i; }, view);

    // Address Book.
    connect(m_defaultTitleRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            defaultTitleToggled();
    });
    // A switch fires `toggled` on both radio buttons. Only the one turned on acts, so each change
    // is handled once.
    connect(m_customTitleRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_filling)
            customTitleToggled();
    });
    connect(m_selectFieldsButton, &QToolButton::clicked, this, &OptionsWindow::selectTitleFields);
    onToggle(m_birthdayReminderCheck, [&o](bool on) { o.addressBookView.defaultReminder = on; });
    onNumber(m_birthdayReminderEdit, false, [&o](int v) { o.addressBookView.reminderValue = v; });
    onIndex(m_birthdayReminderUnitCombo, [&o](int i) { o.addressBookView.reminderUnit = i; });

    // Reminders.
    onNumber(m_appointmentSnoozeEdit, true, [&o](int v) { o.reminders.appointmentSnoozeValue = v; });
    onIndex(m_appointmentSnoozeUnitCombo, [&o](int i) { o.reminders.appointmentSnoozeUnit = i; }, view);
    onNumber(m_addressSnoozeEdit, true, [&o](int v) { o.reminders.addressSnoozeValue = v; });
    onIndex(m_addressSnoozeUnitCombo, [&o](int i) { o.reminders.addressSnoozeUnit = i; }, view);
}

void OptionsWindow::fillControls()
{
    // The former value is put back at the end rather than false, so a fill started inside another
    // one does not wake the handlers early.
    const bool wasFilling = m_filling;
    m_filling = true;
    const Options &o = m_options;
    // The position alone may already be right while the edit holds other text, for instance
    // nothing. Writing it out makes the number visible in either case.
    const auto setNumber = [](NumericEdit *field, int value) {
        field->setPosition(value);
        field->writePosition();
    };

    m_splashCheck->setChecked(o.general.splash);
    m_openAtRunCheck->setChecked(o.general.openAtStart);
    m_openTodayCheck->setChecked(o.general.openToday);
    m_showClockCheck->setChecked(o.general.showClock);
    m_startPageCombo->setCurrentIndex(o.general.startPage);
    m_deleteConfirmationCheck->setChecked(o.general.deleteConfirmation);
    m_hotKeyEdit->setText(o.general.hotkey);

    m_appointmentSoundCheck->setChecked(o.appointments.playSound);
    m_addressSoundCheck->setChecked(o.address.playSound);

    m_randomColorRadio->setChecked(o.stickers.randomColor);
    // If both flags are set in the options, random wins and the two radio buttons do not
    // contradict each other.
    m_selectedColorRadio->setChecked(o.stickers.selectedColor && !o.stickers.randomColor);
    m_colorCombo->setCurrentIndex(o.stickers.colorIndex);
    m_deleteOldCheck->setChecked(o.appointments.deleteOld);
    m_deleteAgeUnitCombo->setCurrentIndex(o.appointments.deleteAgeUnit);
    // The range comes before the value because the field clamps to it: an age allowed for the new
    // unit could otherwise be cut to the old maximum. The unit's own handler is silent during the
    // fill, so the range is set here.
    m_deleteAgeEdit->setRange(1, maximumAgeOfUnit(o.appointments.deleteAgeUnit));
    setNumber(m_deleteAgeEdit, o.appointments.deleteAge);

    m_autoBackupCheck->setChecked(o.general.autoBackup);
    setNumber(m_backupIntervalEdit, o.general.backupInterval);
    m_backupConfirmationCheck->setChecked(o.general.backupConfirmation);

    m_beginCheck->setChecked(o.appointmentView.showBegin);
    m_beginFormatCombo->setCurrentIndex(o.appointmentView.beginFormat);
    m_endCheck->setChecked(o.appointmentView.showEnd);
    m_endFormatCombo->setCurrentIndex(o.appointmentView.endFormat);
    m_priorityCheck->setChecked(o.appointmentView.showPriority);
    m_completionCheck->setChecked(o.appointmentView.showCompletion);
    m_reminderCheck->setChecked(o.appointmentView.defaultReminder);
    setNumber(m_reminderEdit, o.appointmentView.reminderValue);
    m_reminderUnitCombo->setCurrentIndex(o.appointmentView.reminderUnit);

    m_birthdayReminderCheck->setChecked(o.addressBookView.defaultReminder);
    setNumber(m_birthdayReminderEdit, o.addressBookView.reminderValue);
    m_birthdayReminderUnitCombo->setCurrentIndex(o.addressBookView.reminderUnit);

    setNumber(m_appointmentSnoozeEdit, o.reminders.appointmentSnoozeValue);
    m_appointmentSnoozeUnitCombo->setCurrentIndex(o.reminders.appointmentSnoozeUnit);
    setNumber(m_addressSnoozeEdit, o.reminders.addressSnoozeValue);
    m_addressSnoozeUnitCombo->setCurrentIndex(o.reminders.addressSnoozeUnit);

    // Which title is used is not part of `m_options`. It is kept in `m_customTitleChosen`, read
    // from the titles object at showing and at closing.
    m_defaultTitleRadio->setChecked(!m_customTitleChosen);
    m_customTitleRadio->setChecked(m_customTitleChosen);

    // The three updates below come after the handlers are awake again, because the silenced
    // handlers did not run the enabling rules themselves.
    m_filling = wasFilling;
    applyEnablingRules();
    updateFileLabels();
    updateFontLabel();
}

void OptionsWindow::applyEnablingRules()
{
    // Derives each enabled state from the check boxes and radio buttons alone, so it can be called
    // at any time and any number of times. Where the parent is used, it is the blue frame, which
    // greys together with its control.
    const bool age = m_deleteOldCheck->isChecked();
    m_deleteAgeEdit->parentWidget()->setEnabled(age);
    m_deleteAgeUnitCombo->parentWidget()->setEnabled(age);

    const bool appointmentSound = m_appointmentSoundCheck->isChecked();
    m_appointmentSoundFrame->setEnabled(appointmentSound);
    m_appointmentSoundBrowse->setEnabled(appointmentSound);
    m_appointmentSoundTest->setEnabled(appointmentSound);
    const bool addressSound = m_addressSoundCheck->isChecked();
    m_addressSoundFrame->setEnabled(addressSound);
    m_addressSoundBrowse->setEnabled(addressSound);
    m_addressSoundTest->setEnabled(addressSound);

    m_colorCombo->parentWidget()->setEnabled(m_selectedColorRadio->isChecked());

    const bool backup = m_autoBackupCheck->isChecked();
    m_backupIntervalEdit->parentWidget()->setEnabled(backup);
    m_backupFileFrame->setEnabled(backup);
    m_backupConfirmationCheck->setEnabled(backup);
    m_backupFileBrowse->setEnabled(backup);

    m_beginFormatCombo->parentWidget()->setEnabled(m_beginCheck->isChecked());
    m_endFormatCombo->parentWidget()->setEnabled(m_endCheck->isChecked());
    const bool reminder = m_reminderCheck->isChecked();
    m_reminderEdit->parentWidget()->setEnabled(reminder);
    m_reminderUnitCombo->parentWidget()->setEnabled(reminder);
    const bool birthday = m_birthdayReminderCheck->isChecked();
    m_birthdayReminderEdit->parentWidget()->setEnabled(birthday);
    m_birthdayReminderUnitCombo->parentWidget()->setEnabled(birthday);

    m_selectFieldsButton->parentWidget()->setEnabled(m_customTitleRadio->isChecked());
}

void OptionsWindow::updateFileLabels()
{
    // The room is the label's present width less its indent and 4 to spare: 200 with an indent of
    // 3 leaves 193. The shortened path is for display only; the tool tip has it in full and
    // `m_options` is not changed.
    const auto show = [](QLabel *label, const QString &path) {
        const int width = label->width() - label->indent() - 4;
        label->setText(shortenPath(path, label->fontMetrics(), width));
        label->setToolTip(plainToolTip(path));
    };
    show(m_appointmentSoundLabel, m_options.appointments.soundFile);
    show(m_addressSoundLabel, m_options.address.soundFile);
    show(m_backupFileLabel, m_options.general.autoBackupFile);
}

void OptionsWindow::updateFontLabel()
{
    // The name, in the window's own typeface with the chosen style and colour.
    QFont shown = font();
    // Only style and colour are taken over. The chosen family and size are left out, so the row
    // keeps its height and the name stays readable whatever font it stands for.
    shown.setBold(m_pendingFont.bold);
    shown.setItalic(m_pendingFont.italic);
    shown.setUnderline(m_pendingFont.underline);
    shown.setStrikeOut(m_pendingFont.strikeOut);
    m_fontNameLabel->setFont(shown);
    QPalette pal = m_fontNameLabel->palette();
    pal.setColor(QPalette::WindowText, toQColor(m_pendingFont.color));
    m_fontNameLabel->setPalette(pal);
    m_fontNameLabel->setText(m_pendingFont.name);
}

// --- Numeric fields -------------------------------------------------------------------------

void OptionsWindow::checkNumber(NumericEdit *field, bool takeFocus, bool typing)
{
    // Called at each text change with `typing` true, and with false when an emptied field must be
    // settled. A number is taken and clamped: with a range of 1 to 5, typing 9 gives position 5
    // and the text is written back as 5.
    const QString text = field->edit()->text();
    if (const auto value = parseOptionsNumber(text)) {
        field->setPosition(*value);
        if (field->position() != *value)
            field->writePosition();
    } else if (typing && text.trimmed().isEmpty()) {
        // Emptied to type a new number: checked when the focus leaves the field or at Save.
    } else if (!m_filling) {
        showMessage(this, MessageKind::Warning, rangeMessage(field->minimum(), field->maximum()));
        // The position still holds the last accepted number, so this undoes the bad text. With 12
        // in the field, typing a letter brings the message and then 12 again.
        field->writePosition();
        if (takeFocus)
            field->edit()->setFocus();
    }
    // The reminder's value also counts as a change of the appointment view. Its `onNumber`
    // connection has no flag, so it is set here, also for text that was refused or emptied.
    if (field == m_reminderEdit && m_shown && !m_filling)
        m_appointmentViewChanged = true;
}

// Stops at the first empty field, so the user gets one message at a time. False tells `save` to
// give up; the field has its last number back by then, and a second Save can go through.
bool OptionsWindow::checkEmptyNumbers()
{
    for (const auto &[field, takeFocus] : m_numberFields) {
        if (!field->edit()->text().trimmed().isEmpty())
            continue;
        // Turns to the page with the field before the message appears; otherwise the user would be
        // told of a number that is not in view.
        for (int i = 0; i < m_pages->count(); ++i) {
            if (m_pages->widget(i)->isAncestorOf(field))
                selectNode(optionsNodeOfPage(OptionsPage(i)));
        }
        // `typing` is false, so the empty text is no longer excused and brings the range message.
        checkNumber(field, takeFocus, false);
        return false;
    }
    return true;
}

void OptionsWindow::setAgeBound()
{
    // Takes the maximum for the unit now selected. Writing the position afterwards makes the edit
    // show the number that holds under the new range.
    m_deleteAgeEdit->setRange(1, maximumAgeOfUnit(m_deleteAgeUnitCombo->currentIndex()));
    m_deleteAgeEdit->writePosition();
}

// --- Pickers --------------------------------------------------------------------------------

void OptionsWindow::pickSound(bool appointment)
{
    // A reference into the model, so the assignment below changes the option for the chosen kind
    // directly. The dialog starts from the current file, with the proposed backup folder passed
    // along as the other place.
    QString &soundFile = appointment ? m_options.appointments.soundFile : m_options.address.soundFile;
    const QString file = m_dialogs->openSoundFile(this, pickerStartPath(soundFile, proposedBackupFolder(m_context)));
    if (file.isEmpty())
        return;
    soundFile = QFileInfo(file).absoluteFilePath();
    updateFileLabels();
}

void OptionsWindow::testSound(bool appointment)
{
    // Plays the file now in the working copy, so a sound just picked can be heard before it is
    // saved. An empty path counts as missing and brings the message.
    const QString &file = appointment ? m_options.appointments.soundFile : m_options.address.soundFile;
    if (!isExistingFile(file)) {
        showMessage(this, MessageKind::Warning, uiText("Error message sound file", "Cannot find sound file to play."));
        return;
    }
    m_sound.play(file);
}

void OptionsWindow::pickBackupFile()
{
    const QString current = m_options.general.autoBackupFile;
    // Without a backup file the dialog proposes AutoBackup.cab; with one it proposes that file's
    // own name.
    const QString name = current.isEmpty() ? QStringLiteral("AutoBackup.cab") : QFileInfo(current).fileName();
    const QString chosen =
        m_dialogs->saveBackupFile(this, pickerStartPath(current, proposedBackupFolder(m_context), name));
    if (chosen.isEmpty())
        return;
    // The name typed may lack its extension, so what is stored goes through `withCabinetExtension`
    // first.
    m_options.general.autoBackupFile = withCabinetExtension(chosen);
    updateFileLabels();
}

void OptionsWindow::pickFont()
{
    // The choice stays in `m_pendingFont`, apart from the options, until Save copies it over. The
    // dialog opens on the pending font, so a second visit continues from the first.
    if (const auto chosen = m_dialogs->chooseFont(this, m_pendingFont)) {
        m_pendingFont = *chosen;
        updateFontLabel();
    }
}

void OptionsWindow::colorChosen(int index)
{
    // An ordinary colour is taken at once and remembered as the place to return to. If entry 3 is
    // chosen and then the custom entry is cancelled, the list goes back to 3 and the model still
    // holds 3.
    if (index != OptionIndex::CustomStickerColorIndex) {
        m_lastColorIndex = index;
        m_options.stickers.colorIndex = index;
        return;
    }
    // The custom colour and its index are written together, and only once a colour was really
    // chosen.
    if (const auto color = m_dialogs->chooseColor(this, toQColor(m_options.stickers.customStickerColor))) {
        m_options.stickers.customStickerColor = fromQColor(*color);
        m_lastColorIndex = index;
        m_options.stickers.colorIndex = index;
        return;
    }
    // Cancelled: the list returns to the colour shown before.
    const bool wasFilling = m_filling;
    // Putting the index back fires the list's handler, which must not take it for a new choice by
    // the user.
    m_filling = true;
    m_colorCombo->setCurrentIndex(m_lastColorIndex);
    m_filling = wasFilling;
}

// --- Custom titles --------------------------------------------------------------------------

void OptionsWindow::defaultTitleToggled()
{
    // Only notes the change. Save reads the choice itself from the radio button.
    applyEnablingRules();
    if (m_shown)
        m_titleModeChanged = true;
}

void OptionsWindow::customTitleToggled()
{
    applyEnablingRules();
    // Choosing a custom title before any was built opens the build window at once.
    if (m_shown && m_titles->titleFields().isEmpty())
        selectTitleFields();
    // Set even if the build window was cancelled and the default title came back; Save then stores
    // whichever button is ticked.
    if (m_shown)
        m_titleModeChanged = true;
}

void OptionsWindow::selectTitleFields()
{
    // True means the fields were built. Otherwise two cases remain: with no fields at all a custom
    // title cannot be shown, so the default one is ticked again; with earlier fields the custom
    // choice stands, and the list is marked for a refresh as well.
    if (m_titles->runBuildWindow(this)) {
        if (m_shown)
            m_titleModeChanged = m_customTitleFieldsChanged = true;
        return;
    }
    if (m_titles->titleFields().isEmpty())
        m_defaultTitleRadio->setChecked(true);
    else if (m_shown)
        m_titleModeChanged = m_customTitleFieldsChanged = true;
}

// --- Default, Save, showing and closing -----------------------------------------------------

void OptionsWindow::restoreDefaults()
{
    // Copies from before the reset, needed to see at the end whether the day list's columns must
    // be applied again.
    const AppointmentPreferences viewBefore = m_options.appointmentView;
    const ReminderPreferences remindersBefore = m_options.reminders;
    m_options.restoreDefaults(m_context.paths().resourceDir());
    // The font is held apart from `m_options`, so the reset above does not reach it.
    m_pendingFont = FontSetting{};
    fillControls();
    m_lastColorIndex = m_colorCombo->currentIndex();
    m_runAtStartupCheck->setChecked(true);
    // `fillControls` has just set this pair from the stored choice. Ticking the default here
    // happens with the handlers awake, so a real switch also marks the title choice as changed for
    // Save.
    m_defaultTitleRadio->setChecked(true);
    // The handlers that usually set this flag were silent during the fill, so the difference is
    // found by comparison. The two snooze units count because their lists set the same flag when
    // changed by hand.
    if (m_shown
        && (!(viewBefore == m_options.appointmentView)
            || viewBefore.reminderUnit != m_options.appointmentView.reminderUnit
            || remindersBefore.appointmentSnoozeUnit != m_options.reminders.appointmentSnoozeUnit
            || remindersBefore.addressSnoozeUnit != m_options.reminders.addressSnoozeUnit))
        m_appointmentViewChanged = true;
}

// The checks come first and have no outside effect, so a refused Save changes nothing beyond this
// window. A failure of the startup entry or the title choice is reported and the rest goes on; a
// failed check or a failed settings write returns false and leaves the window open.
bool OptionsWindow::save()
{
    if (!checkEmptyNumbers())
        return false;
    // A missing file matters only if its sound is switched on; a stale path behind an unticked box
    // does not block Save.
    const auto missingSound = [](bool play, const QString &file) { return play && !isExistingFile(file); };
    if (missingSound(m_options.appointments.playSound, m_options.appointments.soundFile)
        || missingSound(m_options.address.playSound, m_options.address.soundFile)) {
        showMessage(this, MessageKind::Warning,
                    uiText("Error message sound options", "Cannot find sound file to play. Please check the Sound Options."));
        // Turned to after the message, so the user lands on the page where the file can be put
        // right.
        selectNode(optionsNodeOfPage(OptionsPage::Sound));
        return false;
    }
    if (m_options.general.autoBackup && m_options.general.autoBackupFile.isEmpty()) {
        showMessage(this, MessageKind::Warning, uiText("Backup options error message", "Please select file for AutoBackup."));
        selectNode(optionsNodeOfPage(OptionsPage::Backup));
        return false;
    }

    applyHotKey();
    applyStartupEntry();
    if (m_appointmentViewChanged)
        applyDayListColumns();
    if (m_titleModeChanged) {
        if (!m_titles->storeCustomTitleChosen(!m_defaultTitleRadio->isChecked()))
            showMessage(this, MessageKind::Error,
                        uiText("Error message title choice", "The choice of titles could not be saved."));
        // Refreshing here makes the one in `finishClosing` unnecessary. The flag is cleared below
        // so that the list is not rebuilt twice.
        m_hooks->refreshAddressList();
        m_customTitleFieldsChanged = false;
    }
    // The pending font joins the options only now, after the checks have passed.
    m_options.defaultFont = m_pendingFont;
    if (!m_context.settings().save(m_options)) {
        // Nothing is lost: the window stays open with every change in place.
        showMessage(this, MessageKind::Error, m_context.settings().errorText());
        return false;
    }
    // Must follow the write: closing loads the stored settings back into `m_options`, and before
    // the write that would bring back the old values.
    done(QDialog::Accepted);
    return true;
}

void OptionsWindow::applyHotKey()
{
    // The applier is optional, and `OptionsCommand` empties it when it goes before the window.
    if (m_applyHotKey)
        m_applyHotKey(m_hotKeyEdit->text());
}

void OptionsWindow::applyStartupEntry()
{
    // A failure is told and the box shows what is on the disk; the entry is a convenience and
    // Save goes on with the rest.
    QString error;
    // The box has no field in the options, so its state is read from the control itself. Ticked
    // installs the entry for the program file and its folder, the latter with a closing slash;
    // unticked removes it.
    const bool done = m_runAtStartupCheck->isChecked()
                          ? m_autostart.install(m_programFile, QFileInfo(m_programFile).absolutePath() + QLatin1Char('/'), &error)
                          : m_autostart.removeForUser(&error);
    if (done)
        return;
    // Sets the box back to what is really there, so it does not promise something the failed step
    // did not do.
    detectStartupEntry();
    showMessage(this, MessageKind::Error, error);
}

void OptionsWindow::applyDayListColumns()
{
    const SettingsStore &settings = m_context.settings();
    // Tells a width never stored apart from a stored 0: a missing key gives an empty optional, and
    // the 0 passed to `readInt` is not what signals it.
    const auto stored = [&settings](const char *path) -> std::optional<int> {
        const QString key = QString::fromLatin1(path);
        if (!settings.contains(key))
            return std::nullopt;
        return settings.readInt(key, 0);
    };
    // The columns follow the options as edited, which at this point of Save are not yet written;
    // the stored widths come from the settings.
    m_hooks->applyDayListColumns(dayListColumnWidths(m_options.appointmentView, stored("Tasks/AppColWidth"),
                                                     stored("Tasks/AppColWidth2"), logicalDpiX()));
}

bool OptionsWindow::detectStartupEntry()
{
    // Only a present entry ticks the box; an absent one unticks it.
    const bool present = m_autostart.isPresent();
    // Keeps the box's handler silent. The flag ends as false whatever it was before, so this must
    // not be called in the middle of a fill.
    m_filling = true;
    m_runAtStartupCheck->setChecked(present);
    m_filling = false;
    return present;
}

OptionsPage OptionsWindow::currentPage() const { return OptionsPage(m_pages->currentIndex()); }

void OptionsWindow::selectNode(int nodeIndex)
{
    // A number outside the tree is ignored. Selecting a node also turns the page, through the
    // handler set in `buildTree`.
    if (nodeIndex >= 0 && nodeIndex < int(m_nodes.size()))
        m_tree->setCurrentItem(m_nodes[size_t(nodeIndex)]);
}

void OptionsWindow::showEvent(QShowEvent *event)
{
    // A show event can come again while the window is open; a second preparation would overwrite
    // the user's edits with a fresh fill.
    if (!m_shown)
        prepareShowing();
    QDialog::showEvent(event);
}

void OptionsWindow::prepareShowing()
{
    m_messageBoxUp = std::make_unique<MessageBoxUpGuard>();
    // The window is reused between showings, so the language may have changed since the last one.
    translateTexts();
    // Read before `fillControls`, which ticks the title radio buttons from it.
    m_customTitleChosen = m_titles->isCustomTitleChosen();
    fillControls();
    m_lastColorIndex = m_colorCombo->currentIndex();
    detectStartupEntry();
    m_appointmentViewChanged = false;
    m_titleModeChanged = false;
    m_customTitleFieldsChanged = false;
    m_tree->setFocus();
    // Installed on the application because focus and key events go to the child controls and not
    // to this window. `finishClosing` removes it again.
    qApp->installEventFilter(this);
    // Set last, so that none of the fills above counts as a change made by the user.
    m_shown = true;
}

void OptionsWindow::done(int result)
{
    // Save, Cancel, Esc and the title bar all come through here. The test keeps a call on a window
    // that is not open from reloading the options.
    if (m_shown)
        finishClosing();
    QDialog::done(result);
}

void OptionsWindow::finishClosing()
{
    // Cleared first, so the refill below sets no change flags.
    m_shown = false;
    qApp->removeEventFilter(this);
    // Drops the edits of a cancelled session; after a Save it reads back what was just written.
    // Either way the hidden window matches the store.
    m_context.settings().load(m_options, m_context.paths().resourceDir());
    m_pendingFont = m_options.defaultFont;
    // The stored choice decides here, not the radio button: the build window may have changed the
    // fields even though the user then cancelled.
    m_customTitleChosen = m_titles->isCustomTitleChosen();
    fillControls();
    if (m_customTitleChosen && m_customTitleFieldsChanged)
        m_hooks->refreshAddressList(); // titles were rebuilt while the window was open
    m_customTitleFieldsChanged = false;
    // Released at the very end, after the list refresh, so the window counts as a message box
    // until its closing work is finished.
    m_messageBoxUp.reset();
}

// Sees the events of the whole application while the window is open. It acts on two of them and
// passes them on, so the controls still get their focus and key events.
bool OptionsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // An emptied number field is checked when the focus leaves it for another control (not when
    // the window loses the activation, as it does to the message box itself, or the field goes).
    if (event->type() == QEvent::FocusOut && leavesForAnotherControl(static_cast<QFocusEvent *>(event))) {
        // Only the edits of the registered number fields count. With `typing` false, an empty one
        // brings the message and gets its last number back.
        for (const auto &[field, takeFocus] : m_numberFields) {
            if (watched == field->edit() && field->edit()->text().trimmed().isEmpty())
                checkNumber(field, takeFocus, false);
        }
    }
    // F1 opens the help of the page shown; the key goes on to the focused control as well (the
    // hot-key field takes it as "F1"). A key travels from the focus widget up to the window and
    // passes here at each step: it is acted on once, where it starts.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1
        && !static_cast<QKeyEvent *>(event)->isAutoRepeat() && isVisible()) {
        // Null for objects that are not widgets, which then match neither case below.
        auto *widget = qobject_cast<QWidget *>(watched);
        const QWidget *focus = QApplication::focusWidget();
        // With the focus inside this window, only the focused control counts as the start. With no
        // focus there, the window itself does. Help thus opens once, although the key passes here
        // again for each parent.
        const bool start = focus && focus->window() == this ? widget == focus : widget == this;
        if (start)
            showHelpTopic(this, m_help, helpContextOfOptionsPage(currentPage()));
    }
    return QDialog::eventFilter(watched, event);
}
