#pragma once

#include "addressbook/fieldlist.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>

// The free fields as grid rows: each field is a data row (tick, name, separator column, value,
// button column) followed by a one-pixel separator row.
class FieldGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { TickColumn, NameColumn, SeparatorColumn, ValueColumn, ButtonColumn, ColumnCount };

    explicit FieldGridModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    const FieldList &fields() const { return m_fields; }
    void setFields(const FieldList &fields);

    static bool isDataRow(int row) { return row >= 0 && row % 2 == 0; }
    static int fieldOf(int row) { return row / 2; }
    static int rowOf(int field) { return field * 2; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A tick was set or cleared by the user (not by setFields).
    void tickToggled(int field);

private:
    FieldList m_fields;
};

// The grid of the contact editor over a FieldList: only a data row's name or value can be
// current; arrows skip the separators; Tab goes name, value, next field's name and from the last
// value out of the grid, Shift+Tab the same way back and from the first name out of it, and
// Ctrl+Tab and Ctrl+Shift+Tab leave it at once; keys typed on a named field's name edit its value (F2 or a
// double click edits the name). The button column of the current value opens a taller
// multi-line editor.
class FieldGrid : public QTableView
{
    Q_OBJECT

public:
    explicit FieldGrid(QWidget *parent = nullptr);
    using QTableView::edit;

    FieldGridModel *fieldModel() const { return m_model; }
    FieldList fields() const;
    // Shows the fields and makes a field's name current.
    void setFields(const FieldList &fields, int currentField = 0);
    int currentField() const;
    void setCurrentField(int field, int column = FieldGridModel::NameColumn);
    void setHeaderTexts(const QString &name, const QString &value);
    // Commits an open cell editor.
    void endEditing();
    // Opens the drop-down memo editor on the current value.
    void openMemoEditor();
    bool memoEditorOpen() const { return m_memoOpen; }
    QWidget *cellEditor() const { return m_editor; }
    // The widget Tab leads to from the last value.
    void setNextWidget(QWidget *next) { m_next = next; }
    // Lays the rows out again: data rows fit their text, separators stay one pixel.
    void layoutRows();

signals:
    // Any edit, tick or move of the current row.
    void modified();
    // An edit ended or a tick was clicked: the title may follow.
    void titleSourceChanged();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

    // The name column fits the widest name, from its first width up to half the grid; once the
    // user drags its border, it keeps the user's width.
    void resizeEvent(QResizeEvent *event) override;
    // A name cut to fit shows whole on hover.
    bool viewportEvent(QEvent *event) override;

private:
    friend class FieldGridDelegate;
    void fitNameColumn();
    int nameMargins() const;
    bool m_nameWidthByUser = false;
    bool m_fittingName = false;
    // Tab: name to value, value to the next name, the last value out of the grid; Shift+Tab back.
    void tabStep(bool forward);
    // Out of the grid, past its other cells, ending an open edit.
    void leave(bool forward);
    FieldGridModel *m_model;
    QWidget *m_next = nullptr;
    QPointer<QWidget> m_editor; // the open cell editor
    bool m_memoOpen = false;
    bool m_openMemoNext = false;
};
