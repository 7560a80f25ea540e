#pragma once

#include "richtext/richdocument.h"
#include "shell/messageboxflag.h"

#include <QDialog>

#include <optional>

class ColorListBox;
class DialogButton;
class HelpService;
class NumericEdit;
class PageHeading;
class QLabel;

// The common part of the two table dialogs: the dialog frame and background, `MessageBoxUp`
// from showing to closing, F1 (help 19) and the check of the number fields on every change.
class TableDialogBase : public QDialog
{
    Q_OBJECT

public:
    void done(int result) override;
    DialogButton *okButton() const { return m_ok; }
    DialogButton *cancelButton() const { return m_cancel; }

protected:
    // `refocus`: after the invalid-input message the field takes the focus back.
    TableDialogBase(const HelpService *help, bool refocus, QWidget *parent);

    NumericEdit *addNumberField(int minimum, int maximum);
    void makeButtons();
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    virtual void translateTexts() = 0;

private:
    void checkNumber(NumericEdit *field);

    const HelpService *m_help;
    bool m_refocus;
    std::optional<MessageBoxUpGuard> m_messageBoxUp;
    DialogButton *m_ok = nullptr;
    DialogButton *m_cancel = nullptr;
};

// "Insert Table": the number of columns and rows of a new table, 1 to 100, both 3 at each show.
class InsertTableDialog : public TableDialogBase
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
class TablePropertiesDialog : public TableDialogBase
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
