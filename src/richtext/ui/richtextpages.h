#pragma once

#include "richtext/ui/richtexteditor.h"

#include <QWidget>

class QStackedWidget;
class TabButton;

// The two pages of a record editor over one two-page RichTextEditor: the tab buttons "General"
// and "Description" above the General page (laid out by the host around the editor's compact
// pane) and the Description page (the editor's full pane).
class RichTextPages : public QWidget
{
    Q_OBJECT

public:
    explicit RichTextPages(RichTextEditor *editor, QWidget *parent = nullptr);

    // The host lays its fields and generalPane() out in here.
    QWidget *generalPage() const { return m_general; }
    TabButton *generalTab() const { return m_generalTab; }
    TabButton *descriptionTab() const { return m_descriptionTab; }

    // Marks the page's tab, shows the page and tells the editor; a tab click does the same.
    void showPage(RichTextEditor::Page page);
    // The tab captions in the current language.
    void translateTexts();

signals:
    // After every showPage(): the host puts the focus on the General page's first field.
    void pageShown(RichTextEditor::Page page);

private:
    // Marks the page's tab and tells the editor, for a page shown either way.
    void markPage(RichTextEditor::Page page);

    RichTextEditor *m_editor;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_general = nullptr;
    TabButton *m_generalTab = nullptr;
    TabButton *m_descriptionTab = nullptr;
};
