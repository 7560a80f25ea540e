/*
 * Moves field names between an available and a chosen list, lets the user order the chosen ones,
 * and runs the title build with them. The constructor makes the widgets and ends with load, which
 * fills them from the database. Both lists feed the button states through their current row, and
 * transferCurrent and move refresh those states again after changing the rows. Build collects the
 * controls into a copy of the settings, passes it to CustomTitleBuild::run, and keeps it as the
 * dialog's settings when the run succeeds.
 */
#include "addressbook/ui/customtitlesdialog.h"

#include "controls/plainlabel.h"
#include "data/databasefaulttext.h"
#include "shell/texts.h"
#include "shell/ui/help.h"
#include "shell/ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int CustomTitlesHelpContext = 49;

// The layout makes `inner` a child of the frame, and its margins of one pixel leave the border
// visible around it.
QWidget *thinFrame(QWidget *inner)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid rgb(160,160,160); background: white; }"));
    auto *box = new QVBoxLayout(frame);
    box->setContentsMargins(1, 1, 1, 1);
    box->addWidget(inner);
    return frame;
}

QListWidget *titleList()
{
    auto *list = new QListWidget;
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The row order is the order of the names in the title, so the list must not sort: sorting
    // would undo move and the order read from the settings.
    list->setSortingEnabled(false);
    list->setMinimumSize(150, 150);
    return list;
}

// Selects `row`, or the last item when `row` is past the end; nothing in an empty list.
void selectRow(QListWidget *list, int row)
{
    if (list->count() == 0)
        return;
    // After the last row of five is taken, row 4 is asked for with four items left: min(4, 3)
    // selects row 3, the new last one.
    list->setCurrentRow(std::min(row, list->count() - 1));
}

} // namespace

CustomTitlesDialog::CustomTitlesDialog(Database &db, const HelpService *help, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , m_db(db)
{
    setWindowTitle(QStringLiteral("Build custom titles"));

    m_info = plainLabel(new QLabel(QStringLiteral("Select fields which you want to use as a record title")));
    m_info->setWordWrap(true);
    auto *icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    auto *band = new QFrame;
    band->setStyleSheet(QStringLiteral("QFrame { background: rgb(255,255,225); }"));
    auto *bandBox = new QHBoxLayout(band);
    bandBox->setContentsMargins(8, 6, 8, 6);
    bandBox->addWidget(icon);
    bandBox->addWidget(m_info, 1);

    m_availableLabel = plainLabel(new QLabel(QStringLiteral("Available fields:")));
    m_chosenLabel = plainLabel(new QLabel(QStringLiteral("Selected fields:")));
    m_available = titleList();
    m_chosen = titleList();
    m_add = new QToolButton;
    m_add->setText(QStringLiteral("Add ->"));
    m_remove = new QToolButton;
    m_remove->setText(QStringLiteral("<- Remove"));
    m_up = new QToolButton;
    m_up->setText(QStringLiteral("Move up"));
    m_down = new QToolButton;
    m_down->setText(QStringLiteral("Move down"));
    for (QToolButton *b : {m_add, m_remove, m_up, m_down})
        b->setMinimumWidth(80);
    // Both lists report a changed current row, by mouse, keyboard or code, and the buttons beside
    // them follow.
    connect(m_available, &QListWidget::currentRowChanged, this, &CustomTitlesDialog::updateAvailableButtons);
    connect(m_chosen, &QListWidget::currentRowChanged, this, &CustomTitlesDialog::updateChosenButtons);
    connect(m_add, &QToolButton::clicked, this, &CustomTitlesDialog::addChosen);
    connect(m_remove, &QToolButton::clicked, this, &CustomTitlesDialog::removeChosen);
    connect(m_up, &QToolButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QToolButton::clicked, this, [this] { move(1); });

    m_separatorLabel = plainLabel(new QLabel(QStringLiteral("Fields separator:")));
    m_separator = new QComboBox;
    // The texts change with the language: the box follows the widest.
    m_separator->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_separator->addItems({QStringLiteral("Field1 Field2"), QStringLiteral("Field1, Field2")});
    m_fallBack = new QCheckBox(QStringLiteral("Use default title if all selected fields are empty"));
    m_replace = new QCheckBox(QStringLiteral("Replace default titles with custom"));
    m_progressLabel = plainLabel(new QLabel(QStringLiteral("Building custom titles:")));
    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    // The range 0 to 1 with value 0 shows an empty bar; a range of 0 to 0 would make QProgressBar
    // show its moving busy state.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_build = new QPushButton(QStringLiteral("Build"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_build->setDefault(true);
    // A build that returns false leaves the window open with the choices as they are, so the user
    // can correct them and press Build again.
    connect(m_build, &QPushButton::clicked, this, [this] {
        if (build())
            accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *lists = new QGridLayout;
    lists->addWidget(m_availableLabel, 0, 0);
    lists->addWidget(m_chosenLabel, 0, 2);
    lists->addWidget(thinFrame(m_available), 1, 0);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_add);
    middle->addWidget(m_remove);
    middle->addStretch();
    lists->addLayout(middle, 1, 1);
    lists->addWidget(thinFrame(m_chosen), 1, 2);
    auto *moves = new QHBoxLayout;
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch();
    lists->addLayout(moves, 2, 2);

    auto *separatorRow = new QHBoxLayout;
    separatorRow->addWidget(m_separatorLabel);
    separatorRow->addWidget(m_separator);
    separatorRow->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_build);
    buttons->addWidget(m_cancel);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 8, 10, 10);
    body->addLayout(lists);
    body->addLayout(separatorRow);
    body->addWidget(m_fallBack);
    body->addWidget(m_replace);
    body->addWidget(m_progressLabel);
    body->addWidget(m_progress);
    body->addLayout(buttons);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(band);
    box->addLayout(body);

    if (help)
        installHelpKey(this, *help, CustomTitlesHelpContext);
    // Loading comes last because it fills the lists, the separator box and the tick made above.
    load();
}

// Fills the controls from the stored settings and sorts the field names into the two lists. When
// the settings cannot be read, the defaults of m_settings are shown and m_loaded stays false.
void CustomTitlesDialog::load()
{
    ReadResult<std::optional<CustomTitleSettings>> settings = CustomTitleSettings::read(m_db);
    if (!settings.failed() && settings->has_value())
        m_settings = **settings;
    // build refuses to run while this is false, so defaults shown after a failed read are not
    // written over the stored settings.
    m_loaded = !settings.failed() && settings->has_value();
    m_chosen->addItems(m_settings.names);
    ReadResult<QStringList> names = CustomTitleBuild::fieldNames(m_db);
    if (!names.failed()) {
        // A name already chosen is left out of the available list, whatever its case: with "Phone"
        // chosen, a field named "phone" is not offered a second time. Chosen names stay listed
        // even if no field has them now.
        for (const QString &name : *names) {
            bool chosen = false;
            for (const QString &c : m_settings.names)
                chosen = chosen || c.compare(name, Qt::CaseInsensitive) == 0;
            if (!chosen)
                m_available->addItem(name);
        }
    }
    // The item positions carry the meaning: 0 is the blank and 1 the comma. build reads them back
    // the same way.
    m_separator->setCurrentIndex(m_settings.commaSeparator ? 1 : 0);
    m_fallBack->setChecked(m_settings.fallBack);
}

void CustomTitlesDialog::showEvent(QShowEvent *event)
{
    // Showing the window puts both lists on their first row. The button states are then set by
    // hand, because currentRowChanged stays silent when the row does not change, as in an empty
    // list that remains at -1.
    selectRow(m_available, 0);
    selectRow(m_chosen, 0);
    updateAvailableButtons();
    updateChosenButtons();
    translateTexts();
    QDialog::showEvent(event);
}

void CustomTitlesDialog::updateAvailableButtons()
{
    m_add->setEnabled(m_available->currentRow() >= 0);
}

void CustomTitlesDialog::updateChosenButtons()
{
    // With three names, row 0 can move down but not up, row 2 up but not down, and row 1 both
    // ways. No current row, -1, disables all three buttons.
    const int row = m_chosen->currentRow();
    m_remove->setEnabled(row >= 0);
    m_up->setEnabled(row > 0);
    m_down->setEnabled(row >= 0 && row < m_chosen->count() - 1);
}

void CustomTitlesDialog::addChosen() { transferCurrent(m_available, m_chosen); }

void CustomTitlesDialog::removeChosen() { transferCurrent(m_chosen, m_available); }

// The current name goes to the end of the other list and stays current there; the list it left
// keeps a current row near where it was.
void CustomTitlesDialog::transferCurrent(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    if (row < 0)
        return;
    // takeItem gives up ownership of the item and addItem takes it over, so the same object
    // changes lists. Taking B from A, B, C leaves C at row 1, which selectRow then makes current.
    to->addItem(from->takeItem(row));
    selectRow(from, row);
    to->setCurrentRow(to->count() - 1);
    // The row signals do not cover a change of count alone, and Move down depends on the count, so
    // both sides are refreshed once the lists are settled.
    updateAvailableButtons();
    updateChosenButtons();
}

void CustomTitlesDialog::move(int delta)
{
    const int row = m_chosen->currentRow();
    const int target = row + delta;
    // Stops at both ends instead of wrapping, and also covers a list without a current row.
    if (row < 0 || target < 0 || target >= m_chosen->count())
        return;
    // The item is taken out before insertItem runs, so `target` counts in the shortened list.
    // Moving B down in A, B, C takes it from row 1, leaving A, C, and inserts at 2: A, C, B.
    m_chosen->insertItem(target, m_chosen->takeItem(row));
    m_chosen->setCurrentRow(target);
    updateChosenButtons();
}

bool CustomTitlesDialog::build()
{
    // The empty choice is checked first and gives a warning; settings that were not loaded give an
    // error. Neither case touches the database.
    if (m_chosen->count() == 0) {
        showMessage(this, MessageKind::Warning,
                    uiText("Custom titles error message", "There are no selected fields to build new title."));
        return false;
    }
    if (!m_loaded) {
        showMessage(this, MessageKind::Error,
                    uiText("Database write error message", "The change could not be saved to the database."));
        return false;
    }
    // The choices go into a copy, so a failed run leaves m_settings as last loaded or built.
    // Starting from m_settings carries over whatever the controls do not show.
    CustomTitleSettings settings = m_settings;
    settings.names.clear();
    for (int i = 0; i < m_chosen->count(); ++i)
        settings.names.append(m_chosen->item(i)->text());
    settings.commaSeparator = m_separator->currentIndex() == 1;
    settings.fallBack = m_fallBack->isChecked();
    const CustomTitleBuild::Outcome out =
        CustomTitleBuild::run(m_db, settings, m_replace->isChecked(), [this](int done, int total) {
            // A total of 0 becomes a range of 0 to 1, which keeps the bar out of its busy state
            // when there is nothing to build.
            m_progress->setRange(0, std::max(total, 1));
            m_progress->setValue(done);
        });
    // The bar goes back to empty so that a partly filled one does not suggest finished work beside
    // the error.
    if (!out.ok) {
        const QString text = databaseWriteFailedMessage(out.error);
        showMessage(this, MessageKind::Error, text);
        m_progress->setValue(0);
        return false;
    }
    m_settings = settings;
    showMessage(this, MessageKind::Information,
                uiText("Operation completed successfully message", "Operation completed successfully."));
    return true;
}

void CustomTitlesDialog::translateTexts()
{
    if (!activeTextSource()) {
        // The design's own texts, the separator keeping its choice.
        return;
    }
    setWindowTitle(uiText("Build custom titles window", "Build custom titles"));
    m_info->setText(uiText("Build custom titles window text", "Select fields which you want to use as a record title"));
    m_availableLabel->setText(uiText("Available fields option", "Available fields:"));
    m_chosenLabel->setText(uiText("Selected fields option", "Selected fields:"));
    // The arrows stay outside the translated text, so a translation supplies just the word.
    m_add->setText(uiText("Add Button", "Add") + QStringLiteral(" ->"));
    m_remove->setText(QStringLiteral("<- ") + uiText("Remove Button", "Remove"));
    m_up->setText(uiText("Move up", "Move up"));
    m_down->setText(uiText("Move down", "Move down"));
    m_separatorLabel->setText(uiText("Fields separator option", "Fields separator:"));
    // The choice is remembered by position, since the item texts it is shown by are replaced here.
    const int index = m_separator->currentIndex();
    m_separator->setItemText(0, uiText("Fields separator1", "Field1 Field2"));
    m_separator->setItemText(1, uiText("Fields separator2", "Field1, Field2"));
    m_separator->setCurrentIndex(index);
    m_fallBack->setText(uiText("Use default title option", "Use default title if all selected fields are empty"));
    m_replace->setText(uiText("Replace default title option", "Replace default title with custom"));
    m_progressLabel->setText(uiText("Building custom titles text", "Building custom titles:"));
    m_build->setText(uiText("Build Button", "Build"));
    m_cancel->setText(uiText("Cancel", "Cancel"));
}
