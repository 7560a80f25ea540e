/*
 * Switches one editor between two stacked pages with a pair of tab buttons. A tab click goes
 * through showPage(), which turns the stack, marks the tab, tells the editor and then signals the
 * host. A page turned on the stack itself reaches markPage() through currentChanged, so the tabs
 * and the editor follow but pageShown is not emitted.
 */
#include "richtext/ui/richtextpages.h"

#include "controls/tabbutton.h"
#include "shell/texts.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

RichTextPages::RichTextPages(RichTextEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    m_generalTab = new TabButton(QStringLiteral("General"));
    m_descriptionTab = new TabButton(QStringLiteral("Description"));
    m_generalTab->setMode(true);
    connect(m_generalTab, &TabButton::clicked, this, [this] { showPage(RichTextEditor::Page::General); });
    connect(m_descriptionTab, &TabButton::clicked, this, [this] { showPage(RichTextEditor::Page::Description); });

    m_general = new QWidget;
    m_editor->generalPane()->show();
    auto *description = new QWidget;
    auto *descriptionBox = new QVBoxLayout(description);
    descriptionBox->setContentsMargins(4, 4, 4, 4);
    descriptionBox->addWidget(m_editor->descriptionPane());
    // Shown after the layout has taken it, because a change of parent hides a widget.
    m_editor->descriptionPane()->show();

    m_pages = new QStackedWidget;
    // The order fixes the indexes that showPage() and the currentChanged handler rely on: 0 is
    // General, 1 is Description.
    m_pages->addWidget(m_general);
    m_pages->addWidget(description);
    // A refused date or time brings its page forward by the stack (TypedInput): the tabs follow.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this](int index) {
        markPage(index == 0 ? RichTextEditor::Page::General : RichTextEditor::Page::Description);
    });

    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(6, 6, 6, 0);
    tabs->setSpacing(0);
    tabs->addWidget(m_generalTab);
    tabs->addWidget(m_descriptionTab);
    tabs->addStretch();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addLayout(tabs);
    box->addWidget(m_pages, 1);
}

// A changed index has already run markPage() through currentChanged before the direct call repeats
// it; for the page already current the stack emits nothing, and the direct call alone marks it.
void RichTextPages::showPage(RichTextEditor::Page page)
{
    m_pages->setCurrentIndex(page == RichTextEditor::Page::General ? 0 : 1);
    markPage(page);
    emit pageShown(page);
}

void RichTextPages::markPage(RichTextEditor::Page page)
{
    const bool general = page == RichTextEditor::Page::General;
    m_generalTab->setMode(general);
    m_descriptionTab->setMode(!general);
    (general ? m_generalTab : m_descriptionTab)->raise();
    m_editor->setPage(page);
}

void RichTextPages::translateTexts()
{
    m_generalTab->setCaption(uiText("General options", "General"));
    m_descriptionTab->setCaption(uiText("Description 2", "Description"));
}
