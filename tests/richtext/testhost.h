/*
 * Puts the rich text editor into a small record window and answers what it asks of its
 * surroundings through RichTextHost. showRecord() hands stored bytes to the editor, the editor's
 * changed signal enables Apply, and OK or Apply runs save(), which takes the bytes back into
 * `stored`. The current tab decides which page the editor works on. Tests reach the widgets
 * directly through the public fields.
 */
#pragma once

#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "shell/options.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// A two-page record editor in miniature: title and recurrence box above the General page's
// editor, the Description page, OK and Apply. Apply is the sign of unsaved changes.
class TestHost : public QWidget, public RichTextHost
{
public:
    explicit TestHost(const Options *options, RichTextEditor::Layout layout = RichTextEditor::Layout::TwoPage)
    {
        resize(520, 420);
        // The host is passed in while `recurrence` and `ok` are still unset, so
        // controlBeforeEditor() and okButton() have nothing to give until this constructor has
        // gone past them.
        editor = new RichTextEditor(layout, this, options, this);
        title = new QLineEdit(this);
        title->setObjectName(QStringLiteral("title"));
        recurrence = new QComboBox(this);
        recurrence->setObjectName(QStringLiteral("recurrence"));
        recurrence->addItems({QStringLiteral("Once"), QStringLiteral("Daily")});
        ok = new QPushButton(QStringLiteral("OK"), this);
        apply = new QPushButton(QStringLiteral("Apply"), this);
        pages = new QTabWidget(this);
        pages->setFocusPolicy(Qt::NoFocus);

        auto *general = new QWidget;
        auto *generalBox = new QVBoxLayout(general);
        generalBox->addWidget(title);
        generalBox->addWidget(recurrence);
        if (editor->generalPane()) {
            generalBox->addWidget(editor->generalPane());
            editor->generalPane()->show();
        }
        // General has to be added first, as the handler below and showDescription() go by tab
        // index.
        pages->addTab(general, QStringLiteral("General"));
        if (editor->descriptionPane())
            pages->addTab(editor->descriptionPane(), QStringLiteral("Description"));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(ok);
        buttons->addWidget(apply);
        auto *box = new QVBoxLayout(this);
        box->addWidget(pages);
        box->addLayout(buttons);

        QObject::connect(editor, &RichTextEditor::changed, apply, [this] { apply->setEnabled(true); });
        QObject::connect(ok, &QPushButton::clicked, this, [this] { save(); });
        QObject::connect(apply, &QPushButton::clicked, this, [this] { save(); });
        // Connected after the tabs are in: the first addTab() already makes a page current and
        // would otherwise call into the editor.
        QObject::connect(pages, &QTabWidget::currentChanged, this, [this](int index) {
            editor->setPage(index == 0 ? RichTextEditor::Page::General : RichTextEditor::Page::Description);
            if (index == 0)
                title->setFocus();
        });
    }

    void showRecord(const QByteArray &stored)
    {
        editor->load(stored);
        show();
        editor->showStarted();
        pages->setCurrentIndex(0);
        // Needed besides the handler, which does not run when page 0 was current already.
        title->setFocus();
        // Comes last, so that changes signalled while loading do not count as unsaved ones.
        apply->setEnabled(false);
    }
    void showDescription() { pages->setCurrentIndex(1); }
    void save()
    {
        stored = editor->store();
        ++saves;
        apply->setEnabled(false);
    }

    QWidget *controlBeforeEditor() const override { return recurrence; }
    QWidget *okButton() const override { return ok; }
    QWidget *hostWindow() const override { return const_cast<TestHost *>(this); }
    AppContext *appContext() const override { return context; }

    RichTextEditor *editor;
    QLineEdit *title;
    QComboBox *recurrence;
    QPushButton *ok;
    QPushButton *apply;
    QTabWidget *pages;
    QByteArray stored;
    int saves = 0;
    AppContext *context = nullptr;   // none: the editor's own history and the system clock

protected:
    // Gets the keys that the focused child left unhandled. Enter then acts as OK, unless the
    // editor claims it for the focused widget or its text has the focus.
    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && !editor->ownsEnter(focusWidget()) && !editor->richTextFocused()) {
            ok->click();
            return;
        }
        QWidget::keyPressEvent(e);
    }
};
