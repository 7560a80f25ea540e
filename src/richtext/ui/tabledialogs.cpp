/*
 * Builds two fixed-size dialogs for tables and carries their numbers and colours between the
 * fields and the caller. Each constructor places its widgets on a DesignLayout at design
 * coordinates, then lets translateTexts() fill in the captions, so that method needs the labels
 * and buttons to exist already. The insert dialog starts from the same values at each show and is
 * read through columns() and rows(). The properties dialog is a round trip: setLook() stores a
 * look and fills the fields, and look() returns that stored look with the field values written
 * over it.
 */
#include "richtext/ui/tabledialogs.h"

#include "controls/blueframe.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/numericedit.h"
#include "controls/plainlabel.h"
#include "richtext/ui/colorlistbox.h"
#include "richtext/ui/dialogparts.h"
#include "richtext/ui/editorpictures.h"
#include "shell/texts.h"
#include "shell/ui/optionswidgets.h"

#include <QLabel>
#include <QLineEdit>

namespace {
// Makes the heading bar used above the table half and the cell half. The font size is in pixels,
// so it does not grow with the screen's font resolution, like the pixel rectangles around it.
PageHeading *headerBar(QWidget *parent)
{
    auto *bar = new PageHeading(parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    bar->setFont(font);
    return bar;
}
} // namespace

// --- InsertTableDialog ---

InsertTableDialog::InsertTableDialog(const HelpService *help, QWidget *parent)
    : EditorDialog(help, false, parent)
{
    // The rectangles are positions within a 278 by 125 design area. Number frames and the Cancel
    // button end at the same x: 220 + 51 and 186 + 85 are both 271, so a moved field needs its
    // counterpart moved too.
    auto *layout = new DesignLayout(QSize(278, 125), this);
    // The dialog takes its size from the layout's hint and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(dialogPicture(EditorMenuPictures::InsertTable, this), QRect(8, 8, 32, 32), {});
    m_heading = plainLabel(new QLabel(this));
    layout->addWidget(m_heading, QRect(55, 10, 160, 16));
    m_columnsLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_columnsLabel, QRect(55, 31, 160, 19));
    m_columns = addNumberField(1, 100);
    layout->addWidget(new BlueFrame(m_columns, this), QRect(220, 29, 51, 19), Qt::Horizontal);
    m_rowsLabel = plainLabel(new QLabel(this));
    layout->addWidget(m_rowsLabel, QRect(55, 55, 160, 19));
    m_rows = addNumberField(1, 100);
    layout->addWidget(new BlueFrame(m_rows, this), QRect(220, 53, 51, 19), Qt::Horizontal);
    layout->addWidget(blueRule(this), QRect(54, 85, 218, 1), Qt::Horizontal, DesignLayout::Across::Stretch);
    // Comes before the two lines that place okButton() and cancelButton() in the layout.
    makeButtons();
    layout->addWidget(okButton(), QRect(90, 93, 85, 25), Qt::Horizontal | Qt::Vertical, DesignLayout::Across::KeepRight);
    layout->addWidget(cancelButton(), QRect(186, 93, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    setWindowTitle(QStringLiteral("Insert Table"));
    // Called inside a constructor, so this class's own translateTexts() runs, not an override in a
    // derived class. It dereferences the labels and buttons, which is why it follows their
    // creation.
    translateTexts();
    layout->activate();
}

// Read from the field at the moment of the call and not kept elsewhere, so the caller needs the
// dialog alive when it asks.
int InsertTableDialog::columns() const { return m_columns->position(); }
int InsertTableDialog::rows() const { return m_rows->position(); }

void InsertTableDialog::showEvent(QShowEvent *e)
{
    EditorDialog::showEvent(e);
    // Runs after the base class has handled the event. Numbers left from an earlier show, or set
    // through columnsField() and rowsField() before this one, are replaced here.
    for (NumericEdit *field : {m_columns, m_rows}) {
        field->setPosition(3);
        field->writePosition();
    }
}

void InsertTableDialog::translateTexts()
{
    setWindowTitle(uiText("Insert Table", "Insert Table"));
    m_heading->setText(uiText("Table size", "Table size:"));
    m_columnsLabel->setText(uiText("Number of columns", "Number of columns:"));
    m_rowsLabel->setText(uiText("Number of rows", "Number of rows:"));
    okButton()->setCaption(uiText("OK Button", "OK"));
    cancelButton()->setCaption(uiText("Cancel", "Cancel"));
}

// --- TablePropertiesDialog ---

TablePropertiesDialog::TablePropertiesDialog(const HelpService *help, QWidget *parent)
    : EditorDialog(help, true, parent)
{
    auto *layout = new DesignLayout(QSize(390, 276), this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(dialogPicture(EditorMenuPictures::TableProperties, this), QRect(8, 8, 32, 32), {});

    m_tableHeader = headerBar(this);
    layout->addWidget(m_tableHeader, QRect(55, 3, 329, 20), Qt::Vertical, DesignLayout::Across::Stretch);
    m_borders = plainLabel(new QLabel(this));
    layout->addWidget(m_borders, QRect(55, 33, 110, 16));

    // The table half lies at y 52 to 123 and the cell half at y 159 to 230. Each array is in the
    // order of the Field enum within its half: border width, horizontal spacing, vertical spacing.
    const QRect tableFields[3] = {{174, 52, 51, 20}, {174, 77, 51, 20}, {174, 103, 51, 20}};
    const QRect tableLabels[3] = {{55, 54, 115, 16}, {56, 79, 115, 16}, {56, 105, 115, 16}};
    const QRect cellFields[3] = {{175, 159, 51, 20}, {175, 184, 51, 20}, {175, 210, 51, 20}};
    const QRect cellLabels[3] = {{56, 161, 115, 16}, {57, 186, 115, 16}, {57, 212, 115, 16}};
    // Relies on the enum listing the three table fields before the three cell fields.
    // CellBorderWidth is 3, so i = 1 takes tableFields[1] at y 77, while i = 4 (CellHSpacing)
    // takes cellFields[4 - 3], at y 184.
    for (int i = 0; i < FieldCount; ++i) {
        const bool table = i < CellBorderWidth;
        m_labels[i] = plainLabel(new QLabel(this));
        layout->addWidget(m_labels[i], table ? tableLabels[i] : cellLabels[i - CellBorderWidth]);
        m_fields[i] = addNumberField(0, 100);
        layout->addWidget(new BlueFrame(m_fields[i], this), table ? tableFields[i] : cellFields[i - CellBorderWidth],
                          Qt::Horizontal);
    }

    // Adds one captioned colour list and returns the box; the label goes out through the pointer
    // because translateTexts() sets its text later. The box's own frame is switched off since
    // BlueFrame draws around it.
    auto colorList = [this, layout](QRect labelRect, QRect boxRect, QLabel **label) {
        *label = plainLabel(new QLabel(this));
        layout->addWidget(*label, labelRect);
        auto *box = new ColorListBox(this);
        box->setFrame(false);
        layout->addWidget(new BlueFrame(box, this), boxRect, Qt::Horizontal);
        return box;
    };
    m_tableColor = colorList(QRect(238, 33, 140, 16), QRect(240, 52, 143, 20), &m_tableColorLabel);
    m_borderColor = colorList(QRect(238, 83, 140, 16), QRect(240, 103, 143, 20), &m_borderColorLabel);

    m_cellsHeader = headerBar(this);
    layout->addWidget(m_cellsHeader, QRect(55, 132, 329, 20), Qt::Vertical, DesignLayout::Across::Stretch);
    m_cellBorderColor = colorList(QRect(240, 164, 140, 16), QRect(241, 184, 143, 20), &m_cellBorderColorLabel);

    layout->addWidget(blueRule(this), QRect(55, 236, 329, 1), Qt::Horizontal, DesignLayout::Across::Stretch);
    makeButtons();
    layout->addWidget(okButton(), QRect(202, 244, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    layout->addWidget(cancelButton(), QRect(298, 244, 85, 25), Qt::Horizontal | Qt::Vertical,
                      DesignLayout::Across::KeepRight);
    setWindowTitle(QStringLiteral("Table Properties"));
    // The three colour labels and the six field labels have no text until this call.
    translateTexts();
    layout->activate();
}

void TablePropertiesDialog::setLook(const RichText::TableLook &look)
{
    // The whole look is kept, not just the offered values, so that look() can hand the rest back
    // unchanged.
    m_look = look;
    // The order must match the Field enum, as the loop uses one index for both arrays: values[1],
    // borderHSpacing, goes to m_fields[TableHSpacing]. A field added to the enum needs its value
    // at the same place here and a line in look().
    const int values[FieldCount] = {look.borderWidth,     look.borderHSpacing, look.borderVSpacing,
                                    look.cellBorderWidth, look.cellHSpacing,   look.cellVSpacing};
    for (int i = 0; i < FieldCount; ++i) {
        m_fields[i]->setPosition(values[i]);
        m_fields[i]->writePosition();
    }
    m_tableColor->setColor(look.color);
    m_borderColor->setColor(look.borderColor);
    m_cellBorderColor->setColor(look.cellBorderColor);
}

RichText::TableLook TablePropertiesDialog::look() const
{
    // Starts from a copy of what setLook() stored, or from a default look if it was not called. A
    // property without a field here passes through untouched, and m_look itself is not changed by
    // reading.
    RichText::TableLook look = m_look;
    look.borderWidth = m_fields[TableBorderWidth]->position();
    look.borderHSpacing = m_fields[TableHSpacing]->position();
    look.borderVSpacing = m_fields[TableVSpacing]->position();
    look.color = m_tableColor->color();
    look.borderColor = m_borderColor->color();
    look.cellBorderWidth = m_fields[CellBorderWidth]->position();
    look.cellHSpacing = m_fields[CellHSpacing]->position();
    look.cellVSpacing = m_fields[CellVSpacing]->position();
    look.cellBorderColor = m_cellBorderColor->color();
    return look;
}

void TablePropertiesDialog::translateTexts()
{
    setWindowTitle(uiText("Table Properties window", "Table Properties"));
    m_tableHeader->setText(uiText("Table", "Table"));
    m_cellsHeader->setText(uiText("Cells", "Cells"));
    m_borders->setText(uiText("Borders", "Borders:"));
    // The table and cell labels pass the same arguments to uiText(), so one translation serves
    // both halves.
    m_labels[TableBorderWidth]->setText(uiText("Border width", "Border width:"));
    m_labels[CellBorderWidth]->setText(uiText("Border width", "Border width:"));
    m_labels[TableHSpacing]->setText(uiText("Horizontal spacing", "Horizontal spacing:"));
    m_labels[CellHSpacing]->setText(uiText("Horizontal spacing", "Horizontal spacing:"));
    m_labels[TableVSpacing]->setText(uiText("Vertical spacing", "Vertical spacing:"));
    m_labels[CellVSpacing]->setText(uiText("Vertical spacing", "Vertical spacing:"));
    m_tableColorLabel->setText(uiText("Table color", "Table color:"));
    m_borderColorLabel->setText(uiText("Border color", "Border color:"));
    m_cellBorderColorLabel->setText(uiText("Border color", "Border color:"));
    okButton()->setCaption(uiText("OK Button", "OK"));
    cancelButton()->setCaption(uiText("Cancel", "Cancel"));
}
