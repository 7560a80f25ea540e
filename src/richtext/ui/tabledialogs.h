#pragma once

#include "richtext/richdocument.h"
#include "richtext/ui/dialogparts.h"

class ColorListBox;
class NumericEdit;
class PageHeading;
class QLabel;

// "Insert Table": the number of columns and rows of a new table, 1 to 100, both 3 at each show.
class InsertTableDialog : public EditorDialog
{
    Q_OBJECT

public:
    explicit InsertTableDialog(const HelpService *help, QWidget *parent = nullptr);

    int columns() const;
    int rows() const;
    NumericEdit *columnsField() const { return m_columns; }
    NumericEdit *rowsField() const { return m_rows; }

protected:
    void showEvent(QShowEvent *e) override;
    void translateTexts() override;

private:
    QLabel *m_heading;
    QLabel *m_columnsLabel;
    QLabel *m_rowsLabel;
    NumericEdit *m_columns;
    NumericEdit *m_rows;
};

// "Table Properties": the widths, spacings and colours of a table that the caller fills and
// reads back; cell padding, preferred width and border styles are not offered.
class TablePropertiesDialog : public EditorDialog
{
    Q_OBJECT

public:
    explicit TablePropertiesDialog(const HelpService *help, QWidget *parent = nullptr);

    void setLook(const RichText::TableLook &look);
    // The look given, with the dialog's values in place of the offered ones.
    RichText::TableLook look() const;

    enum Field { TableBorderWidth, TableHSpacing, TableVSpacing, CellBorderWidth, CellHSpacing, CellVSpacing, FieldCount };
    NumericEdit *field(Field f) const { return m_fields[f]; }
    ColorListBox *tableColorBox() const { return m_tableColor; }
    ColorListBox *borderColorBox() const { return m_borderColor; }
    ColorListBox *cellBorderColorBox() const { return m_cellBorderColor; }
    PageHeading *tableHeader() const { return m_tableHeader; }

protected:
    void translateTexts() override;

private:
    RichText::TableLook m_look;
    NumericEdit *m_fields[FieldCount] = {};
    ColorListBox *m_tableColor;
    ColorListBox *m_borderColor;
    ColorListBox *m_cellBorderColor;
    PageHeading *m_tableHeader;
    PageHeading *m_cellsHeader;
    QLabel *m_borders;
    QLabel *m_labels[FieldCount] = {};
    QLabel *m_tableColorLabel;
    QLabel *m_borderColorLabel;
    QLabel *m_cellBorderColorLabel;
};
