/*
 * Leads the user through an import in a modal dialog and runs it in slices, so that the window
 * keeps responding. Delimited text is read by readSlice() into a preview, its fields are marked
 * (for the address book) and paired, and startDelimitedImport() prepares the job; the other
 * formats go from step 1 straight to their importer. The paths meet in handOver(), which starts an
 * ImportRun that runSlice() advances and finishRun() reports. Reading and importing share
 * m_sliceTimer, so its old connection is dropped before each start. m_reader, m_readingVersion2
 * and m_run record the phase, and navigation and closing depend on them.
 */
#include "exchange/ui/importwizard.h"

#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/flatbuttonfocus.h"
#include "controls/imagebutton.h"
#include "controls/leaveontab.h"
#include "controls/plainlabel.h"
#include "data/database.h"
#include "exchange/importrun.h"
#include "exchange/ui/delimitedtablemodel.h"
#include "exchange/ui/importstatuspage.h"
#include "shell/appcontext.h"
#include "shell/settingsstore.h"
#include "shell/texts.h"
#include "shell/version2offer.h"
#include "shell/ui/backuppathfield.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/shellartwork.h"
#include "shell/ui/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

// A header view keeps an entry a row, and keeps that room when its model is emptied; a new
// header gives back what a preview of millions of rows took.
void renewRowHeader(QTableView *view)
{
    // The section size and the hidden state are carried over by hand, because a new header starts
    // with its defaults. Both are read before the old header is replaced and gone.
    QHeaderView *old = view->verticalHeader();
    auto *fresh = new QHeaderView(Qt::Vertical, view);
    fresh->setDefaultSectionSize(old->defaultSectionSize());
    const bool hidden = old->isHidden();
    view->setVerticalHeader(fresh); // deletes the old one
    fresh->setHidden(hidden);
}

constexpr int HelpContext = 35;
// The pages take the upper 216 of the 256 design pixels; the 40 below hold the row of buttons,
// placed at y 223.
constexpr QSize DesignSize(409, 256);
constexpr QSize PageSize(409, 216);
// Lines of the file split per slice while reading, and records imported per slice.
constexpr int ReadSliceLines = 2000;
constexpr int ImportSliceRecords = 50;

// The large picture at the top left of every step: a sheet with an arrow into a database drum.
QPixmap pagePicture()
{
    return ShellArtwork::importIcon(32);
}

// The Browse picture: an opened folder, sunk one pixel while pressed.
QPixmap browsePicture(bool pressed)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Shifts the folder by one pixel down and to the right when pressed; everything drawn up to
    // resetTransform() moves with it.
    const int d = pressed ? 1 : 0;
    p.translate(d, d);
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(2.5, 5.5, 14, 10));
    p.setBrush(QColor(255, 225, 120));
    QPainterPath flap;
    flap.moveTo(2.5, 15.5);
    flap.lineTo(6.5, 8.5);
    flap.lineTo(18.5, 8.5);
    flap.lineTo(15.5, 15.5);
    flap.closeSubpath();
    p.drawPath(flap);
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(QRectF(2.5, 3.5, 6, 2));
    if (pressed) {
        // The frame of the pressed state belongs at the edge of the pixmap, so the shift is taken
        // back first. The half-pixel coordinates centre the one-pixel pen on whole pixels, which
        // keeps the antialiased lines sharp.
        p.resetTransform();
        p.setPen(QColor(120, 120, 120));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 19, 19));
    }
    return pixmap;
}

// The Import glyph of Next (14 x 15): a green arrow down into a tray. The bottom-left pixel is
// the transparent colour.
QImage importGlyph()
{
    // This format has no alpha channel, so transparency is marked by a key colour: the whole image
    // starts out in it, and what the painter leaves untouched stays transparent.
    QImage image(14, 15, QImage::Format_RGB32);
    const QColor clear(255, 0, 255);
    image.fill(clear);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 140, 60));
    p.drawRect(5, 1, 4, 6);
    const QPoint arrow[] = {QPoint(2, 7), QPoint(12, 7), QPoint(7, 12)};
    p.drawPolygon(arrow, 3);
    p.setPen(QColor(70, 70, 70));
    p.drawLine(1, 10, 1, 13);
    p.drawLine(1, 13, 12, 13);
    p.drawLine(12, 13, 12, 10);
    // The painter has to let go of the image before a pixel is set directly. Setting the corner
    // again afterwards keeps the key colour there whatever the drawing above touches.
    p.end();
    image.setPixelColor(0, 14, clear);
    return image;
}

// The information panel at the foot of a step: the information icon, the step's title in bold
// underlined blue and its text, on the tooltip background.
QFrame *infoPanel(QWidget *page, QLabel **title, QLabel **text, QWidget **textHolder = nullptr)
{
    // The panel is a child of the page, and the labels are handed back through `title` and `text`
    // for translateTexts() to fill. Passing `textHolder` picks the scrolling form of the text.
    auto *panel = new QFrame(page);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    // The tooltip colours are copied into the window roles of this panel's own palette, so the
    // frame and its labels pick them up without a style sheet.
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    pal.setColor(QPalette::Dark, QColor(160, 160, 160));
    panel->setPalette(pal);
    auto *icon = new QLabel(panel);
    icon->setPixmap(page->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    icon->setGeometry(6, 6, 16, 16);
    *title = plainLabel(new QLabel(panel));
    QFont bold = (*title)->font();
    bold.setBold(true);
    bold.setUnderline(true);
    (*title)->setFont(bold);
    QPalette titlePalette = (*title)->palette();
    titlePalette.setColor(QPalette::WindowText, QColor(3, 126, 226));
    (*title)->setPalette(titlePalette);
    *text = plainLabel(new QLabel(panel));
    (*text)->setWordWrap(true);
    (*text)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *box = new QGridLayout(panel);
    box->setContentsMargins(6, 5, 6, 5);
    box->setHorizontalSpacing(6);
    box->setVerticalSpacing(2);
    box->addWidget(icon, 0, 0, Qt::AlignTop);
    box->addWidget(*title, 0, 1);
    if (textHolder) {
        // The step-3 text can be longer than the panel: it scrolls.
        auto *scroll = new QScrollArea(panel);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(*text);
        // setWidget() switches on the background fill of the widget it takes. Both fills are
        // turned off after that call, so that the tooltip colour of the panel shows through behind
        // the text.
        scroll->viewport()->setAutoFillBackground(false);
        (*text)->setAutoFillBackground(false);
        box->addWidget(scroll, 1, 1);
        *textHolder = scroll;
    } else {
        box->addWidget(*text, 1, 1);
    }
    box->setColumnStretch(1, 1);
    box->setRowStretch(1, 1);
    return panel;
}

QLabel *pictureLabel(QWidget *page)
{
    auto *label = new QLabel(page);
    label->setPixmap(pagePicture());
    return label;
}

QToolButton *flatButton(QWidget *page)
{
    auto *button = new QToolButton(page);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    showFocusWhenFlat(button);
    return button;
}

QListWidget *plainList(QWidget *page)
{
    auto *list = new QListWidget(page);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setTextElideMode(Qt::ElideRight);
    return list;
}

void fillList(QListWidget *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
    // Leaves no row current or selected after the refill. showMapping() calls this with the
    // signals of the lists blocked, so the change does not reach m_mapping.
    list->setCurrentRow(-1);
    list->clearSelection();
}

QString step3TextOf(ImportKind kind)
{
    switch (kind) {
    case ImportKind::Appointments:
        return uiText("Import - Step 3 text (Appointments)",
                      "In order to import, you have to map fields in the \"Source fields\" table to fields in the "
                      "\"Destination fields\" table. Please select the source field and the destination field you "
                      "want to map, and then press the \"Add\" button.\nAll fields that are not mapped will be lost.\n"
                      "Begin DateTime and End DateTime fields are required and cannot be empty.");
    case ImportKind::AddressBook:
        return uiText("Import - Step 3 text (Address)",
                      "In order to import, you have to map fields in the \"Source fields\" table to fields in the "
                      "\"Destination fields\" table. Please select the source field and the destination field you "
                      "want to map, and then press the \"Add\" button.\nAll fields that are not mapped will be added "
                      "\"As Is\" in Address Book.");
    // Passwords and notes have no text of their own and share the general one below, which says
    // that unmapped fields are lost.
    case ImportKind::Passwords:
    case ImportKind::Notes:
        break;
    }
    return uiText("Import - Step 3 text (Tasks)",
                  "In order to import, you have to map fields in the \"Source fields\" table to fields in the "
                  "\"Destination fields\" table. Please select the source field and the destination field you want "
                  "to map, and then press the \"Add\" button.\nAll fields that are not mapped will be lost.");
}

} // namespace

ImportWizard::ImportWizard(AppContext &context, const HelpService *help, Importers importers, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint),
      m_context(context), m_help(help), m_importers(importers)
{
    // Modal, so the main window takes no input while records are being written from here.
    setModal(true);
    setWindowBackground(this);
    auto *layout = new DesignLayout(DesignSize, this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    m_pages = new QStackedWidget(this);
    // The order of these pages has to match the values of Page, because page() and setPage() cast
    // between the enum and the stack index. A step added in the wrong place would make next() and
    // back() act for another page.
    m_pages->addWidget(buildStep1());
    m_pages->addWidget(buildStep2());
    m_pages->addWidget(buildStep21());
    m_pages->addWidget(buildStep3());
    m_status = new ImportStatusPage(this);
    m_pages->addWidget(m_status);
    layout->addWidget(m_pages, QRect(QPoint(0, 0), PageSize));

    m_back = new DialogButton(this);
    layout->addWidget(m_back, QRect(160, 223, 75, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_next = new DialogButton(this);
    m_next->setDefault(true);
    layout->addWidget(m_next, QRect(241, 223, 75, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_cancel = new DialogButton(this);
    m_cancel->setCancel(true);
    layout->addWidget(m_cancel, QRect(325, 223, 75, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    connect(m_back, &DialogButton::clicked, this, &ImportWizard::back);
    connect(m_next, &DialogButton::clicked, this, &ImportWizard::next);
    connect(m_cancel, &DialogButton::clicked, this, &ImportWizard::reject);
    m_back->hide();

    // With an interval of 0 the timer fires whenever the event loop has nothing else to do, so a
    // slice of work alternates with painting and clicks. The reading of version 2 files is merely
    // polled, for which 20 ms is enough.
    m_sliceTimer.setInterval(0);
    m_readTimer.setInterval(20);
    connect(&m_readTimer, &QTimer::timeout, this, &ImportWizard::version2FilesRead);
    // The help service is optional; without it the help key is not installed.
    if (m_help)
        installHelpKey(this, *m_help, HelpContext);
    m_importedText = QStringLiteral("Imported");
    m_failedText = QStringLiteral("Failed");
    // Fills the combo boxes as well as the labels, so it has to come before anything that reads
    // their current index.
    translateTexts();
    setPage(Page::Step1);
    activateLayouts(this);
}

ImportWizard::~ImportWizard() = default;

QWidget *ImportWizard::buildStep1()
{
    auto *page = new QWidget;
    auto *layout = new DesignLayout(PageSize, page);
    m_step1Picture = pictureLabel(page);
    layout->addWidget(m_step1Picture, QRect(8, 8, 32, 32), {});
    m_sourceOptions = plainLabel(new QLabel(page));
    QFont bold = m_sourceOptions->font();
    bold.setBold(true);
    m_sourceOptions->setFont(bold);
    layout->addWidget(m_sourceOptions, QRect(48, 8, 200, 16));

    m_formatLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_formatLabel, QRect(48, 34, 86, 16));
    m_formatBox = new QComboBox(page);
    layout->addWidget(m_formatBox, QRect(138, 30, 263, 22), Qt::Vertical, DesignLayout::Across::Stretch);
    // activated() is sent for the user's choices and not for setCurrentIndex(). Refilling the box
    // in translateTexts() therefore does not clear the chosen file, and openFromOffer() has to
    // call formatChanged() itself.
    connect(m_formatBox, &QComboBox::activated, this, [this] { formatChanged(); });

    m_sourceFileLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_sourceFileLabel, QRect(48, 62, 86, 16));
    m_fileLabel = plainLabel(new QLabel(page));
    // A label has no clicked signal; eventFilter() turns presses and releases on it into a click
    // of the Browse picture.
    m_fileLabel->installEventFilter(this);
    setHandCursor(m_fileLabel);
    layout->addWidget(m_fileLabel, QRect(138, 62, 235, 16), Qt::Vertical);
    m_browse = new ImageButton(page);
    m_browse->setPictures(browsePicture(false), browsePicture(true), browsePicture(true));
    setHandCursor(m_browse);
    layout->addWidget(m_browse, QRect(381, 60, 20, 20), {}, DesignLayout::Across::KeepRight);
    connect(m_browse, &ImageButton::clicked, this, &ImportWizard::browse);

    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule, QRect(48, 88, 353, 2), {}, DesignLayout::Across::Stretch);

    m_destinationLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_destinationLabel, QRect(48, 102, 86, 16));
    m_destinationBox = new QComboBox(page);
    layout->addWidget(m_destinationBox, QRect(138, 98, 263, 22), Qt::Vertical, DesignLayout::Across::Stretch);

    QFrame *panel = infoPanel(page, &m_step1Title, &m_step1Info);
    layout->addWidget(panel, QRect(8, 136, 393, 72), Qt::Vertical, DesignLayout::Across::Stretch);
    return page;
}

QWidget *ImportWizard::buildStep2()
{
    auto *page = new QWidget;
    auto *layout = new DesignLayout(PageSize, page);
    layout->addWidget(pictureLabel(page), QRect(8, 8, 32, 32), {});
    m_previewLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_previewLabel, QRect(48, 8, 200, 16));
    // The model belongs to the wizard and stays for its lifetime; readings replace the table
    // inside it.
    m_previewModel = new DelimitedTableModel(this);
    m_preview = new QTableView(page);
    leaveOnTab(m_preview);
    m_preview->setModel(m_previewModel);
    m_preview->setWordWrap(false);
    m_preview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->hide();
    m_preview->verticalHeader()->setDefaultSectionSize(18 * logicalDpiY() / 96);
    m_preview->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    layout->addWidget(m_preview, QRect(48, 26, 353, 102), {}, DesignLayout::Across::Stretch);

    m_separatorLabel = plainLabel(new QLabel(page));
    m_separatorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_separatorLabel, QRect(200, 136, 116, 18), Qt::Vertical, DesignLayout::Across::KeepRight);
    m_separatorBox = new QComboBox(page);
    // The order matters: the index of the entry is what startReading() passes to
    // delimitedSeparator().
    m_separatorBox->addItems({QStringLiteral("  ,  "), QStringLiteral("  ;  "), QStringLiteral("Tab")});
    m_separatorBox->setCurrentIndex(0);
    layout->addWidget(m_separatorBox, QRect(321, 134, 80, 22), {}, DesignLayout::Across::KeepRight);
    // A new separator splits the lines differently, so the file is read again from the start. The
    // page check limits this to the step where the preview is in view.
    connect(m_separatorBox, &QComboBox::activated, this, [this] {
        if (this->page() == Page::Step2)
            startReading(Page::Step2);
    });

    QFrame *panel = infoPanel(page, &m_step2Title, &m_step2Info);
    layout->addWidget(panel, QRect(8, 162, 393, 48), Qt::Vertical, DesignLayout::Across::Stretch);
    return page;
}

QWidget *ImportWizard::buildStep21()
{
    auto *page = new QWidget;
    auto *layout = new DesignLayout(PageSize, page);
    layout->addWidget(pictureLabel(page), QRect(8, 8, 32, 32), {});
    m_markLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_markLabel, QRect(48, 8, 200, 16));
    m_markList = plainList(page);
    layout->addWidget(m_markList, QRect(48, 26, 241, 124), {});
    m_markAll = flatButton(page);
    layout->addWidget(m_markAll, QRect(297, 26, 104, 22));
    m_unmarkAll = flatButton(page);
    layout->addWidget(m_unmarkAll, QRect(297, 52, 104, 22));
    // The lambda captures nothing but `this`, and the two connections below hold copies of it, so
    // it stays usable after this function returns.
    const auto markEvery = [this](Qt::CheckState state) {
        for (int i = 0; i < m_markList->count(); ++i)
            m_markList->item(i)->setCheckState(state);
    };
    connect(m_markAll, &QToolButton::clicked, this, [markEvery] { markEvery(Qt::Checked); });
    connect(m_unmarkAll, &QToolButton::clicked, this, [markEvery] { markEvery(Qt::Unchecked); });

    QFrame *panel = infoPanel(page, &m_step21Title, &m_step21Info);
    layout->addWidget(panel, QRect(8, 158, 393, 52), Qt::Vertical, DesignLayout::Across::Stretch);
    return page;
}

QWidget *ImportWizard::buildStep3()
{
    auto *page = new QWidget;
    auto *layout = new DesignLayout(PageSize, page);
    layout->addWidget(pictureLabel(page), QRect(8, 8, 32, 32), {});
    m_sourceLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_sourceLabel, QRect(48, 4, 130, 16));
    m_sourceList = plainList(page);
    layout->addWidget(m_sourceList, QRect(48, 20, 132, 66), {});
    m_addButton = flatButton(page);
    layout->addWidget(m_addButton, QRect(184, 42, 56, 22));
    m_destinationFieldsLabel = plainLabel(new QLabel(page));
    layout->addWidget(m_destinationFieldsLabel, QRect(244, 4, 157, 16));
    m_destinationList = plainList(page);
    layout->addWidget(m_destinationList, QRect(244, 20, 157, 66), {}, DesignLayout::Across::Stretch);
    m_pairList = plainList(page);
    layout->addWidget(m_pairList, QRect(48, 92, 272, 54), {});
    m_deleteButton = flatButton(page);
    layout->addWidget(m_deleteButton, QRect(326, 92, 75, 22), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    m_clearButton = flatButton(page);
    layout->addWidget(m_clearButton, QRect(326, 118, 75, 22), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);

    // The three lists pass their current row on to m_mapping, and m_mapping decides which buttons
    // can be used. A row of -1 is passed on too, and means that nothing is current.
    connect(m_sourceList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_mapping.selectSource(row);
        m_addButton->setEnabled(m_mapping.canAdd());
    });
    connect(m_destinationList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_mapping.selectDestination(row);
        m_addButton->setEnabled(m_mapping.canAdd());
    });
    connect(m_pairList, &QListWidget::currentRowChanged, this, [this](int row) {
        m_mapping.selectPair(row);
        m_deleteButton->setEnabled(m_mapping.canDelete());
    });
    // The lists are rebuilt only when the mapping reports a change. A pair made here moves its two
    // fields out of the upper lists and into the pair list, all read back from m_mapping by
    // showMapping().
    connect(m_addButton, &QToolButton::clicked, this, [this] {
        if (m_mapping.add())
            showMapping();
    });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] {
        if (m_mapping.deleteSelected())
            showMapping();
    });
    connect(m_clearButton, &QToolButton::clicked, this, [this] {
        m_mapping.clear();
        showMapping();
    });

    // Passing the address asks infoPanel() for the scrolling form; the pointer itself is not
    // needed afterwards.
    QWidget *scroll = nullptr;
    QFrame *panel = infoPanel(page, &m_step3Title, &m_step3Text, &scroll);
    layout->addWidget(panel, QRect(8, 152, 393, 58), {}, DesignLayout::Across::Stretch);
    return page;
}

void ImportWizard::openFromMenu(MainPage page)
{
    // Just notes the page. showEvent() picks the matching destination at the first showing, once
    // the boxes have been filled and the format applied.
    m_fromOffer = false;
    m_menuPage = page;
}

void ImportWizard::openFromOffer(const QString &importFile)
{
    // Set before formatChanged() runs, because that would otherwise replace the offered file with
    // the one in the program's own folder.
    m_fromOffer = true;
    m_menuPage.reset();
    m_importFile = importFile;
    m_formatBox->setCurrentIndex(Version2Files);
    formatChanged();
}

void ImportWizard::translateTexts()
{
    setWindowTitle(uiText("Import window", "Import"));
    m_sourceOptions->setText(uiText("Source options text", "Source options:"));
    m_formatLabel->setText(uiText("Source format text", "Source format:"));
    {
        // clear() loses the current entry, so the index is kept across the refill. At the first
        // call the box is empty and gives -1, which becomes 0, the text format.
        const int format = m_formatBox->currentIndex();
        m_formatBox->clear();
        m_formatBox->addItems({uiText("Text files format 2", "Text files (*.CSV, *.TXT)"),
                               uiText("Ambrell databases format", "Ambrell databases (*.ABX)"),
                               uiText("Old Ambrell files format", "Ambrell files v 2.x")});
        m_formatBox->setCurrentIndex(format < 0 ? 0 : format);
    }
    m_sourceFileLabel->setText(uiText("Source file text", "Source file:"));
    m_browse->setHint(uiText("Button Browse", "Browse"));
    m_destinationLabel->setText(uiText("Destination text", "Destination:"));
    {
        // Here -1 is put back as it was: it stands for no destination, the state formatChanged()
        // gives to formats other than delimited text. Without this, adding items to the empty box
        // would select the first one.
        const int destination = m_destinationBox->currentIndex();
        m_destinationBox->clear();
        m_destinationBox->addItems({uiText("Appointments", "Appointments"), uiText("Address Book", "Address Book"),
                                    uiText("Passwords", "Passwords"), uiText("Notes", "Notes")});
        m_destinationBox->setCurrentIndex(destination);
    }
    m_step1Title->setText(uiText("Import - Step 1 caption", "Import - Step 1"));
    m_step1Info->setText(uiText("Import - Step 1 text", "Please select source format, source file and destination database."));
    m_previewLabel->setText(uiText("Source file preview text", "Source file preview:"));
    m_separatorLabel->setText(uiText("Fields separator text", "Fields separator:"));
    m_step2Title->setText(uiText("Import - Step 2 caption", "Import - Step 2"));
    m_step2Info->setText(uiText("Import - Step 2 text", "If the information is loaded incorrectly, try to change the separator."));
    m_markAll->setText(uiText("Mark all Button", "Mark all"));
    m_unmarkAll->setText(uiText("Unmark all Button", "Unmark all"));
    m_step21Title->setText(uiText("Import - Step 2.1 caption", "Import - Step 2.1"));
    m_step21Info->setText(uiText("Import - Step 2.1 text",
                                 "Please mark the fields you want to import. Note: empty fields will not be imported."));
    m_addButton->setText(QStringLiteral("< ") + uiText("Add Button", "Add") + QStringLiteral(" >"));
    m_clearButton->setText(uiText("Clear Button", "Clear"));
    m_deleteButton->setText(uiText("Delete", "Delete"));
    m_sourceLabel->setText(uiText("Source fields text", "Source fields:"));
    m_markLabel->setText(uiText("Source fields text", "Source fields:"));
    m_destinationFieldsLabel->setText(uiText("Destination fields text", "Destination fields:"));
    m_step3Title->setText(uiText("Import - Step 3 caption", "Import - Step 3"));
    m_importedText = uiText("Status Imported", "Imported");
    m_failedText = uiText("Status Failed", "Failed");
    m_status->setTexts(uiText("Record caption (Import)", "Record"), uiText("Status caption (Import)", "Status"),
                       uiText("Importing text", "Importing:"), m_importedText, m_failedText,
                       uiText("Status Pending", "Pending"));
    m_back->setCaption(QStringLiteral("<<  ") + uiText("Back Button", "Back"));
    // The caption depends on the phase, so a change of language in the middle of an import must
    // not turn Close back into Cancel.
    m_cancel->setCaption(isImporting() || page() == Page::Importing ? uiText("Close Button", "Close")
                                                                    : uiText("Cancel", "Cancel"));
    // The Next button starts the import from step 3, and also from step 1 when the format has no
    // preview. In the other cases it leads to a further step.
    setNextForImport(page() == Page::Step3 || (page() == Page::Step1 && m_formatBox->currentIndex() != DelimitedText));
}

ImportWizard::Page ImportWizard::page() const { return Page(m_pages->currentIndex()); }

const DelimitedTable &ImportWizard::previewTable() const { return m_previewModel->table(); }

// A finished run leaves m_run set but no longer running. This then turns false and the window can
// close without a question, while next() and back() remain blocked by m_run itself.
bool ImportWizard::isImporting() const { return m_run && m_run->isRunning(); }

void ImportWizard::setPage(Page page) { m_pages->setCurrentIndex(int(page)); }

ImportKind ImportWizard::destinationKind() const
{
    // Relies on the entries of the box standing in the order of the ImportKind values. With
    // nothing chosen the index is -1, which is clamped to 0 so that the cast stays in range.
    return ImportKind(std::clamp(m_destinationBox->currentIndex(), 0, 3));
}

void ImportWizard::setNextForImport(bool import)
{
    if (import) {
        m_next->setCaption(uiText("Import window", "Import"));
        m_next->setGlyph(importGlyph());
    } else {
        m_next->setCaption(uiText("Next Button", "Next") + QStringLiteral("  >>"));
        // An empty image removes the glyph that an earlier call may have set.
        m_next->setGlyph(QImage());
    }
    m_next->update();
}

void ImportWizard::showImportFile()
{
    // The label shows a path fitted to its width; m_importFile keeps the full one, which is what
    // gets opened.
    m_fileLabel->setText(shortenPath(m_importFile, m_fileLabel->fontMetrics(), m_fileLabel->width()));
}

void ImportWizard::formatChanged()
{
    const int format = m_formatBox->currentIndex();
    if (format == DelimitedText) {
        setNextForImport(false);
        m_destinationLabel->setEnabled(true);
        m_destinationBox->setEnabled(true);
        // Delimited text needs a destination. Coming from another format the box stands at -1, so
        // the first entry is taken; a choice already made is kept.
        if (m_destinationBox->currentIndex() < 0)
            m_destinationBox->setCurrentIndex(0);
        // The file chosen for another format would not suit this one, so the user has to pick
        // again.
        m_importFile.clear();
    } else {
        setNextForImport(true);
        // The importers of these formats are called without a destination, so the box is emptied
        // and disabled to show that the choice plays no part.
        m_destinationLabel->setEnabled(false);
        m_destinationBox->setEnabled(false);
        m_destinationBox->setCurrentIndex(-1);
        if (format == DatabaseFile) {
            m_importFile.clear();
        } else if (!m_fromOffer) {
            // The program's own folder, as written at every start.
            const SettingsStore &settings = m_context.settings();
            // Without a stored "File" setting there is no folder to derive, and the path stays
            // empty; Next then opens the file dialog.
            const bool known = !settings.readString(QStringLiteral("File")).isEmpty();
            m_importFile = known ? Version2Offer::folder(settings, QString()) + Version2Offer::wizardSourceFile() : QString();
        }
    }
    showImportFile();
}

void ImportWizard::showEvent(QShowEvent *e)
{
    // Created at the first showing and kept until done() resets it, so hiding and showing the
    // window again does not make a second one.
    if (!m_messageBoxUp)
        m_messageBoxUp.emplace();
    // The starting state is set up once. A later showing of the same window keeps the file, the
    // destination and the step the user had reached.
    if (!m_shown) {
        m_shown = true;
        translateTexts();
        m_back->hide();
        if (!m_fromOffer) {
            // Runs before the destination is chosen: it selects the first entry when there is
            // none, and the page the menu was opened from then overrides that. With MainPage::None
            // the first entry stays. An offer has already been through formatChanged() in
            // openFromOffer().
            formatChanged();
            switch (m_menuPage.value_or(MainPage::None)) {
            case MainPage::Appointments: m_destinationBox->setCurrentIndex(0); break;
            case MainPage::AddressBook: m_destinationBox->setCurrentIndex(1); break;
            case MainPage::Passwords: m_destinationBox->setCurrentIndex(2); break;
            case MainPage::Notes: m_destinationBox->setCurrentIndex(3); break;
            case MainPage::None: break;
            }
            m_formatBox->setFocus();
        }
        showImportFile();
    }
    QDialog::showEvent(e);
}

bool ImportWizard::eventFilter(QObject *watched, QEvent *e)
{
    // The file label works as the Browse picture does.
    if (watched == m_fileLabel) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            // The picture stays pressed while the button is held on the label, so both look like
            // one control.
            m_browse->setLatched(true);
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
            m_browse->setLatched(false);
            // As with a button, letting go outside the label cancels the click. The latch is
            // released before this test, so the picture does not stay sunk in that case.
            if (m_fileLabel->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint()))
                browse();
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void ImportWizard::browse()
{
    // The file may change only on step 1 and while nothing is being read; later steps work on the
    // contents of the file chosen here.
    if (page() != Page::Step1 || isReading())
        return;
    const int format = m_formatBox->currentIndex();
    if (format == Version2Files)
        showMessage(this, MessageKind::Information,
                    uiText("Import message", "Please select 'group.cds' file of Ambrell databases."));
    // The pattern follows the format, and the filter puts it after the entry's own text. For
    // version 2 files it admits the one name `group.cds`.
    const QString pattern = format == DelimitedText ? QStringLiteral("*.txt *.csv")
                            : format == DatabaseFile ? QStringLiteral("*.abx")
                                                     : QStringLiteral("group.cds");
    const QString filter = m_formatBox->currentText() + QStringLiteral(" (") + pattern + QLatin1Char(')');
    QString chosen;
    // A chooser that has been set takes the place of the file dialog and gets the same filter and
    // the current file. An empty answer counts as Cancel in both cases.
    if (m_chooser) {
        chosen = m_chooser(filter, m_importFile);
    } else {
        // Opens in the folder of the current file when there is one.
        QFileDialog dialog(this, QString(), m_importFile.isEmpty() ? QString() : QFileInfo(m_importFile).absolutePath(), filter);
        // The dialog keeps the user until an existing file or Cancel is chosen.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    // Cancel leaves the earlier choice as it was.
    if (chosen.isEmpty())
        return;
    m_importFile = chosen;
    showImportFile();
}

void ImportWizard::next()
{
    // Nothing moves on while a file is being read or once a run exists, even a finished one, so a
    // second import cannot be started from the same window.
    if (isReading() || m_run)
        return;
    switch (page()) {
    case Page::Step1: {
        const QFileInfo info(m_importFile);
        // Exists but is neither file nor folder. A missing path or a folder does not stop here and
        // leads to the file dialog below.
        if (!m_importFile.isEmpty() && info.exists() && !info.isFile() && !info.isDir()) {
            // A pipe or a device: reading it would block the window.
            showMessage(this, MessageKind::Warning,
                        fillPlaceholders(uiText("Import not a file message", "<%f> is not a regular file. Import was aborted."),
                                         {{QStringLiteral("<%f>"), m_importFile}}));
            return;
        }
        if (m_importFile.isEmpty() || !info.isFile()) {
            // Next without a usable file acts as Browse. It returns afterwards, so the user sees
            // the chosen file and presses Next again to go on.
            browse();
            return;
        }
        const int format = m_formatBox->currentIndex();
        if (format == DelimitedText) {
            startReading(Page::Step2);
        } else if (format == DatabaseFile) {
            // When no importer was supplied, a default one answers in its place, so the call below
            // needs no null check and handOver() deals with the result as usual.
            DatabaseFileImporter none;
            DatabaseFileImporter &importer = m_importers.databaseFile ? *m_importers.databaseFile : none;
            handOver(importer.prepare(*m_context.database(), m_importFile, m_context.databasePath()));
        } else {
            Version2Importer none;
            Version2Importer &importer = m_importers.version2 ? *m_importers.version2 : none;
            // True means the files are now being read apart from this call, and
            // version2FilesRead() will prepare the job when that is done. On false the job is
            // prepared at once.
            if (importer.beginReading(m_importFile))
                readVersion2Files();
            else
                handOver(importer.prepare(*m_context.database(), m_importFile));
        }
        return;
    }
    case Page::Step2:
        if (destinationKind() == ImportKind::AddressBook) {
            // Filled only when empty, so marks survive going back to step 2 and forward again. A
            // new reading clears the list, and then the columns of the new preview come in here,
            // all marked.
            if (m_markList->count() == 0) {
                for (const QString &name : m_previewModel->table().header) {
                    auto *item = new QListWidgetItem(name, m_markList);
                    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                    item->setCheckState(Qt::Checked);
                }
            }
            setPage(Page::Step21);
        } else {
            m_step3From = Page::Step2;
            enterStep3(m_previewModel->table().header);
        }
        return;
    case Page::Step21: {
        // Keeps the order of the columns in the file, whatever order the user clicked in.
        QStringList marked;
        for (int i = 0; i < m_markList->count(); ++i)
            if (m_markList->item(i)->checkState() == Qt::Checked)
                marked.append(m_markList->item(i)->text());
        if (marked.isEmpty()) {
            showMessage(this, MessageKind::Warning,
                        uiText("Import error message 6",
                               "No source fields are marked. Please mark the fields you want to import."));
            return;
        }
        m_step3From = Page::Step21;
        enterStep3(marked);
        return;
    }
    case Page::Step3:
        // The two failing results explain what is missing and stay on the step with the pairs
        // intact; Ready leaves the switch and starts the import.
        switch (m_mapping.check()) {
        case FieldMapping::Check::DateTimesMissing:
            showMessage(this, MessageKind::Warning,
                        uiText("Import error message 7", "Begin Date/Time and End Date/Time fields are required and "
                                                         "cannot be empty. Please map these fields."));
            return;
        case FieldMapping::Check::NothingPaired:
            showMessage(this, MessageKind::Warning,
                        uiText("Import error message 9", "Mapped fields are not found. Please map the fields."));
            return;
        case FieldMapping::Check::Ready:
            break;
        }
        startDelimitedImport();
        return;
    case Page::Importing:
        return;
    }
}

void ImportWizard::back()
{
    // Once a run exists there is no way back: startDelimitedImport() has emptied the preview by
    // then.
    if (isReading() || m_run)
        return;
    switch (page()) {
    case Page::Step2:
        setPage(Page::Step1);
        m_back->hide();
        // On step 1 the caption depends on the format: Import for those without a preview,
        // otherwise Next.
        setNextForImport(m_formatBox->currentIndex() != DelimitedText);
        return;
    case Page::Step21:
        // The caption needs no change here, since both steps show Next.
        setPage(Page::Step2);
        return;
    case Page::Step3:
        // The address book comes through the marking step and the other destinations do not. The
        // destination box is on step 1, so its value is still the one that led here.
        setPage(destinationKind() == ImportKind::AddressBook ? Page::Step21 : Page::Step2);
        setNextForImport(false);
        return;
    case Page::Step1:
    case Page::Importing:
        return;
    }
}

void ImportWizard::startReading(Page onSuccess)
{
    {
        // A picture or program named .csv would preview as rows of garbage: say what it is.
        // (A file over the size limit is refused by its size alone, unread.)
        QFile file(m_importFile);
        // The size is tested first, so a file above the limit is not even opened here; the reader
        // refuses it later. A file that fails to open also passes on, and the reader reports it.
        // The inner block closes the file before the reader is made.
        if (file.size() <= DelimitedLimits().maxFileBytes && file.open(QIODevice::ReadOnly)
            && !looksLikeText(file.read(4096))) {
            showMessage(this, MessageKind::Error,
                        fillPlaceholders(uiText("Import file not text message",
                                                "The file <%f> is not a text file: it cannot be imported as "
                                                "delimited text."),
                                         {{QStringLiteral("<%f>"), m_importFile}}));
            return;
        }
    }
    m_readingFor = onSuccess;
    m_reader = std::make_unique<DelimitedReader>(m_importFile, delimitedSeparator(m_separatorBox->currentIndex()));
    // A second reading from step 2 empties the preview at once, so rows split with the old
    // separator do not stay in view. From step 1 nothing is shown yet, and readSlice() swaps the
    // tables at the end.
    if (onSuccess == Page::Step2 && page() == Page::Step2) {
        // The marks of step 2.1 name the columns of the preview they were made from.
        m_previewModel->setTable(DelimitedTable::empty());
        m_markList->clear();
    }
    // Override cursors stack, so this one has to be restored exactly once per reading: in the
    // handler below if start() throws, otherwise in readSlice() when the reading ends.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    bool started = false;
    try {
        started = m_reader->start();
    } catch (const std::exception &) {
        // Out of memory on a huge file: reported as unreadable, the wizard stays where it is.
        m_reader.reset();
        QApplication::restoreOverrideCursor();
        showMessage(this, MessageKind::Error, uiText("Error reading file message", "Error reading file."));
        return;
    }
    if (!started) {
        readSlice(); // reports the refusal
        return;
    }
    // An earlier reading leaves its connection behind. Without dropping it, connecting again would
    // call the slot twice per timeout.
    disconnect(&m_sliceTimer, nullptr, this, nullptr);
    connect(&m_sliceTimer, &QTimer::timeout, this, &ImportWizard::readSlice);
    m_sliceTimer.start();
}

void ImportWizard::readSlice()
{
    // A timeout may still arrive after the reader has been given up.
    if (!m_reader)
        return;
    bool broken = false;
    try {
        // True means there are more lines: the timer stays on and the next timeout takes the next
        // 2000. A file of 5000 lines takes at least three such steps. An exception is noted and
        // handled below with the ordinary end.
        if (m_reader->step(ReadSliceLines))
            return;
    } catch (const std::exception &) {
        broken = true;
    }
    m_sliceTimer.stop();
    QApplication::restoreOverrideCursor();
    // Taken out of the member before any message appears. A message box runs its own event loop,
    // and m_reader must already be empty then, or the window would still count as reading; the
    // local pointer keeps the status and table for the switch.
    std::unique_ptr<DelimitedReader> reader = std::move(m_reader);
    if (broken) {
        showMessage(this, MessageKind::Error, uiText("Error reading file message", "Error reading file."));
        return;
    }
    switch (reader->status()) {
    case DelimitedReadStatus::Done:
        if (reader->table().rowCount() == 0) {
            // A header alone (or nothing) would pass on to the pairing and store an empty record.
            showMessage(this, MessageKind::Warning, uiText("Import no records message", "The file holds no records."));
            // The preview has already been emptied when a second reading finds no records, so the
            // wizard returns to step 1. A first reading never left it.
            if (page() == Page::Step2)
                back();
            return;
        }
        // A reading begun on step 2 is already on the right page, with Back in view.
        if (page() == Page::Step1) {
            setPage(Page::Step2);
            m_back->show();
        }
        // A new preview, a new mark list: step 2.1 fills it from the preview's columns.
        m_markList->clear();
        m_previewModel->setTable(reader->takeTable());
        return;
    case DelimitedReadStatus::TooLarge:
        // The limit is turned from bytes into MB by a shift of 20 bits: 104857600 bytes would be
        // shown as 100.
        showMessage(this, MessageKind::Warning,
                    fillPlaceholders(uiText("Import file too large message", "The file <%f> is too large to import."),
                                     {{QStringLiteral("<%f>"), m_importFile}})
                        + QLatin1Char('\n')
                        + fillPlaceholders(uiText("Import file limit message", "Files up to <%n> MB can be imported."),
                                           {{QStringLiteral("<%n>"), QString::number(reader->limits().maxFileBytes >> 20)}}));
        return;
    case DelimitedReadStatus::Unreadable:
        showMessage(this, MessageKind::Error, uiText("Error reading file message", "Error reading file."));
        return;
    case DelimitedReadStatus::Malformed: {
        // Two limits can end a reading this way, and exceeded() tells which. The text and the
        // number put into it are chosen by the same flag, so that they agree.
        const bool columns = reader->exceeded() == DelimitedReader::Limit::Columns;
        const QString why = columns ? uiText("Import too many fields message", "Line <%l> has more than <%n> fields.")
                                    : uiText("Import field too long message",
                                             "A field that begins on or before line <%l> is longer than <%n> characters.");
        const qint64 limit = columns ? reader->limits().maxColumns : reader->limits().maxCellLength;
        showMessage(this, MessageKind::Error,
                    uiText("Error reading file message", "Error reading file.") + QLatin1Char('\n')
                        + fillPlaceholders(why, {{QStringLiteral("<%l>"), QString::number(reader->line())},
                                                 {QStringLiteral("<%n>"), QLocale().toString(limit)}}));
        return;
    }
    // Stopped comes from the user's own Cancel in stopReading(), so there is nothing to report and
    // the wizard stays on its page.
    case DelimitedReadStatus::Stopped:
    case DelimitedReadStatus::Reading:
        return;
    }
}

// A large folder takes seconds to read: the importing page shows a busy bar and Cancel meanwhile.
void ImportWizard::readVersion2Files()
{
    // Set before the page changes, so that from here on Cancel and the close box reach the branch
    // of stopReading() that cancels this reading.
    m_readingVersion2 = true;
    setPage(Page::Importing);
    m_back->hide();
    m_next->hide();
    // The length of the reading is unknown, and 0 to 0 gives a moving bar. The flush shows it at
    // once, as setRange() alone may wait for the repaint interval.
    m_status->setRange(0, 0);
    m_status->flush();
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_readTimer.start();
}

void ImportWizard::version2FilesRead()
{
    // Called every 20 ms; until the importer says it is done there is nothing to do.
    if (!m_readingVersion2 || !m_importers.version2->readingDone())
        return;
    // Stopped before prepare() is called, because the importer may ask the user a question, and
    // the event loop of that question would let the timer fire again.
    m_readTimer.stop();
    m_readingVersion2 = false;
    QApplication::restoreOverrideCursor();
    ImportStart start = m_importers.version2->prepare(*m_context.database(), m_importFile);
    // The page and the Next button are put back before handOver() shows the message, so the user
    // reads it over step 1. Any other result stays on the importing page.
    if (start.status == ImportStart::Status::Refused) {
        // The refusal leaves the wizard where it was asked.
        setPage(Page::Step1);
        m_next->show();
        setNextForImport(true);
    }
    handOver(std::move(start));
}

void ImportWizard::stopReading()
{
    // The two kinds of reading end differently. Cancelling version 2 files closes the wizard,
    // while cancelling delimited text returns the user to the step the reading began from.
    if (m_readingVersion2) {
        m_readTimer.stop();
        m_readingVersion2 = false;
        QApplication::restoreOverrideCursor();
        m_importers.version2->cancelReading();
        closeWizard();
        return;
    }
    if (!m_reader)
        return;
    m_reader->stop();
    // Called directly and not left to the timer: it sees the stopped reader, restores the cursor
    // and frees it, so the cleanup is in one place.
    readSlice();
}

void ImportWizard::enterStep3(const QStringList &sources)
{
    // The mapping takes the new fields first, since showMapping() fills the lists from it. For the
    // address book these are the marked names, for the rest all columns of the preview.
    m_mapping.enter(destinationKind(), sources);
    setPage(Page::Step3);
    m_step3Text->setText(step3TextOf(destinationKind()));
    showMapping();
    setNextForImport(true);
}

void ImportWizard::showMapping()
{
    // Refilling changes the current row, and the handlers from buildStep3() would pass those
    // passing rows to m_mapping while the lists are half filled. The blockers end with this
    // function.
    const QSignalBlocker blockSources(m_sourceList);
    const QSignalBlocker blockDestinations(m_destinationList);
    const QSignalBlocker blockPairs(m_pairList);
    fillList(m_sourceList, m_mapping.unpairedSources());
    fillList(m_destinationList, m_mapping.unpairedDestinations());
    fillList(m_pairList, m_mapping.pairLines());
    // With the signals blocked the handlers have not run, so the three buttons are set from the
    // mapping here.
    m_addButton->setEnabled(m_mapping.canAdd());
    m_deleteButton->setEnabled(m_mapping.canDelete());
    m_clearButton->setEnabled(m_mapping.canClear());
}

void ImportWizard::startDelimitedImport()
{
    DelimitedImportInput input;
    input.kind = m_mapping.kind();
    // The records leave the preview, so the job holds the only copy and can give back the rows it
    // has written; there is no way back to the preview once the import runs.
    input.table = m_previewModel->takeTable();
    // Done after the table has been taken, while the view is empty, so the new header does not
    // build up entries for the old rows.
    renewRowHeader(m_preview);
    input.sourceFieldNames = m_mapping.sourceFieldNames();
    input.destFieldNames = m_mapping.destinationFieldNames();
    // Only the address book keeps fields that were not mapped, as its step 3 text promises; for
    // the other kinds this list stays empty and the fields are dropped.
    if (input.kind == ImportKind::AddressBook)
        input.unpairedSources = m_mapping.unpairedSources();
    DelimitedRowWriter none;
    DelimitedRowWriter &writer = m_importers.delimited ? *m_importers.delimited : none;
    ImportStart start = writer.prepare(*m_context.database(), input);
    // A refusal leaves the user on step 3, so the rows go back into the preview for another try;
    // this relies on the writer leaving the table whole when it refuses. Otherwise the local copy
    // is emptied now, before handOver() begins the run, so that any rows left in it do not take up
    // memory throughout the import.
    if (start.status == ImportStart::Status::Refused)
        m_previewModel->setTable(std::move(input.table));
    else
        input.table = DelimitedTable();
    handOver(std::move(start));
}

void ImportWizard::handOver(ImportStart start)
{
    // The page is unchanged at this point, so after a refusal the user can correct the choice and
    // press the button again.
    if (start.status == ImportStart::Status::Refused) {
        // An empty message: the user declined a question the importer asked.
        if (!start.message.isEmpty())
            showMessage(this, MessageKind::Warning, start.message);
        return;
    }
    setPage(Page::Importing);
    m_back->hide();
    m_next->hide();
    m_cancel->setCaption(uiText("Close Button", "Close"));
    if (start.status == ImportStart::Status::NotRun || !start.job) {
        // No importer of this kind is built in: say so rather than report success.
        m_status->addRow(QFileInfo(m_importFile).fileName(), uiText("Status Not run", "Not run"));
        return;
    }
    // Stored first, because the run is built on *m_job, and finishRun() and askToStop() ask the
    // same job later what it has written.
    m_job = std::move(start.job);
    m_run = std::make_unique<ImportRun>(*m_context.database(), *m_job, *m_status);
    // A run that cannot begin goes straight to finishRun(), which shows the error; the timer is
    // not started.
    if (!m_run->begin()) {
        finishRun();
        return;
    }
    // After a delimited reading the timer is still connected to readSlice(). That connection is
    // dropped, so that a timeout does import work alone.
    disconnect(&m_sliceTimer, nullptr, this, nullptr);
    connect(&m_sliceTimer, &QTimer::timeout, this, &ImportWizard::runSlice);
    m_sliceTimer.start();
}

void ImportWizard::runSlice()
{
    // Stops a timer that has outlived its run, so it does not keep firing with nothing to do.
    if (!m_run || !m_run->isRunning()) {
        m_sliceTimer.stop();
        return;
    }
    bool more = false;
    // An exception discards the whole run. `more` is still false then, so finishRun() follows at
    // once and reports the failure.
    try {
        more = m_run->step(ImportSliceRecords);
    } catch (const std::exception &) {
        m_run->discard();
    }
    if (!more)
        finishRun();
}

void ImportWizard::finishRun()
{
    m_sliceTimer.stop();
    // Ended means the records have been gone through but not yet made final; land() does that. A
    // run that was discarded or could not begin is in another state and must not be landed.
    if (m_run->state() == ImportRun::State::Ended)
        m_run->land();
    // Rows gathered since the last repaint are shown before the message box covers the window.
    m_status->flush();
    // Tested after land(), so a failure of that last step is reported here too. Nothing has been
    // kept in that case, and the run's own error is added when there is one.
    if (m_run->state() != ImportRun::State::Landed) {
        QString text = uiText("Import failed message", "The import failed. Nothing was imported.");
        if (!m_run->error().isEmpty())
            text += QLatin1Char('\n') + m_run->error();
        showMessage(this, MessageKind::Error, text);
        return;
    }
    // Called only after the run has landed, and before the message, which waits for the user.
    announceImported(m_context, m_job->kindsWritten());
    QString completed = uiText("Import completed message", "Import completed.");
    if (const QString notice = m_job->endNotice(); !notice.isEmpty())
        completed += QLatin1Char('\n') + notice;
    // Single records can fail while the import as a whole lands. The completion text is then shown
    // as a warning together with the number of failures.
    if (m_run->failedCount() == 0) {
        showMessage(this, MessageKind::Information, completed);
    } else {
        showMessage(this, MessageKind::Warning,
                    completed + QLatin1Char('\n')
                        + fillPlaceholders(uiText("Import failures message", "<%n> records could not be imported."),
                                           {{QStringLiteral("<%n>"), QString::number(m_run->failedCount())}}));
    }
}

void ImportWizard::askToStop()
{
    // The import stands still while the question is open, so the number of records in it remains
    // true until the user answers.
    m_sliceTimer.stop();
    m_status->flush();
    const QMessageBox::StandardButton answer = askQuestion(
        this,
        fillPlaceholders(uiText("Import stop message", "Keep the <%n> records imported so far?"),
                         {{QStringLiteral("<%n>"), QString::number(m_run->importedCount())}}),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // Cancel resumes where the import stopped. The timer is still connected to runSlice(), so
    // starting it is enough.
    if (answer == QMessageBox::Cancel) {
        m_sliceTimer.start();
        return;
    }
    if (answer == QMessageBox::Yes) {
        // Yes makes the records so far final. If that fails nothing is kept, and the message says
        // so; No gives up everything through discard(). The wizard closes in all three cases.
        if (m_run->land())
            announceImported(m_context, m_job->kindsWritten());
        else
            showMessage(this, MessageKind::Error,
                        uiText("Import failed message", "The import failed. Nothing was imported.") + QLatin1Char('\n')
                            + m_run->error());
    } else {
        m_run->discard();
    }
    closeWizard();
}

void ImportWizard::reject()
{
    // Reading is tested first, then importing: a reading can be dropped without a question, while
    // an import has records that may be worth keeping. With neither under way the window just
    // closes.
    if (isReading()) {
        stopReading();
        return;
    }
    if (isImporting()) {
        askToStop();
        return;
    }
    closeWizard();
}

void ImportWizard::closeEvent(QCloseEvent *e)
{
    if (isReading() || isImporting()) {
        // The close is refused and handed to reject(), so the close box behaves like Cancel. If
        // the user then decides to stop, the window is closed from there.
        e->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(e);
}

// Calls the base class directly. The reject() of this class would test the phase again and could
// ask a second time.
void ImportWizard::closeWizard() { QDialog::reject(); }

// QDialog's own closing ends here, which makes this the last place to stop timers and give up
// unfinished work before the window goes.
void ImportWizard::done(int result)
{
    m_sliceTimer.stop();
    // stopReading() clears this flag before it closes the wizard, so the cursor is not restored
    // twice. The block acts when the dialog is ended in another way during the reading.
    if (m_readingVersion2) {
        m_readTimer.stop();
        m_readingVersion2 = false;
        QApplication::restoreOverrideCursor();
        m_importers.version2->cancelReading();
    }
    // A run still open at this point is given up and not landed; after askToStop() it has been
    // settled already.
    if (m_run && m_run->isRunning())
        m_run->discard();
    m_messageBoxUp.reset();
    QDialog::done(result);
}
