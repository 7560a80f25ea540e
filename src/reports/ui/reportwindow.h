#pragma once

#include "reports/printsettings.h"
#include "reports/reportfiles.h"
#include "richtext/ui/editorcommands.h"
#include "richtext/ui/richtexthost.h"
#include "shell/translatable.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <optional>

class ImageButton;
class QLabel;
class QMenu;
class QTextDocument;
class ReadOnlyTextMenu;
class ReportPageHooks;
class ReportPrinting;
class RichTextEditor;

// The one report window: every print path builds its report into it and shows it. It opens as a
// read-only view and switches to an edit mode with the rich-text editor's commands; it saves the
// report as RTF or HTML, prints it with the page header and footer, and keeps the page settings,
// read from the settings key "Print" when it is made and written there when it closes.
//
// A print path:
//   ReportWindow *window = ReportWindow::create(context, dialog);
//   QTextCursor cursor = window->beginReport();
//   cursor.insertText(title, window->textStyle(ReportStyles::ReportTitle)); ...
//   window->finishReport();
class ReportWindow : public QMainWindow, public RichTextHost, public Translatable
{
    Q_OBJECT

public:
    // The toolbar's pictures, left to right.
    enum class Tool {
        Save, Print, PrintPreview, PageSetup, EditMode, Font, FontColor, Highlight, AlignLeft, Center, AlignRight,
        Justify, Bullets, Numbering, InsertHyperlink, InsertPicture, InsertTable, Find,
    };
    enum class Menu { File, Edit, Insert, Format, Table, Tools };
    enum class FileItem { Save, SaveAs, PageSetup, PrintPreview, Print, Close };

    // Makes the window when none is open (registered in ReportWindowRegistry, centred over `over`)
    // and returns it; returns the open one otherwise. `context` outlives the window.
    static ReportWindow *create(AppContext *context, QWidget *over);
    // The open report window; null while none is.
    static ReportWindow *current();
    // Set once by the composition root; both may be null (F1 and the page hooks do nothing).
    static void setServices(const HelpService *help, ReportPageHooks *pageHooks);

    ~ReportWindow() override;

    RichTextEditor *editor() const { return m_editor; }
    QTextDocument *document() const;
    // Empties the document for a report to be built into it; the cursor stands at its start.
    QTextCursor beginReport();
    // The report is built: caret to the start, the read-only view, nothing modified, shown
    // without blocking.
    void finishReport();

    // The report styles as this window's language draws them (see ReportStyles).
    QTextCharFormat textStyle(int number) const;
    QTextBlockFormat paragraphStyle(int number) const;
    bool boldOnlyHeadings() const { return m_boldOnlyHeadings; }

    PrintSettings &printSettings() { return m_printSettings; }
    const PrintSettings &printSettings() const { return m_printSettings; }
    ReportPrinting &printing() const { return *m_printing; }

    bool isViewMode() const { return m_viewMode; }
    void setViewMode(bool view);
    // The file the report was last saved to; empty until the first save.
    QString reportFileName() const { return m_fileName; }

    // The commands of the toolbar and the File menu.
    bool save();
    bool saveAs();
    void print();
    void showPreview();
    void showPageSetup();

    // Asks for the file to save to, starting in `folder` with the last name and format of this
    // window; false when cancelled. Tests answer it instead of the file dialog.
    using FileChooser = std::function<bool(QWidget *parent, const QString &folder, QString *name,
                                           ReportFiles::Format *format)>;
    void setFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }

    ImageButton *toolButton(Tool tool) const { return m_tools.value(tool); }
    QMenu *menu(Menu menu) const { return m_menus.value(menu); }
    QAction *fileItem(FileItem item) const { return m_fileItems.value(item); }
    // The main menu's item of an editing command.
    QAction *menuItem(EditorCommand command) const { return m_commandItems.value(command); }
    ReadOnlyTextMenu *viewMenu() const { return m_viewMenu; }
    QLabel *statusLabel() const { return m_status; }
    QString linkHint() const { return m_linkHint; }

    void translateTexts() override;

    // RichTextHost
    QWidget *controlBeforeEditor() const override { return nullptr; }
    QWidget *okButton() const override { return nullptr; }
    QWidget *hostWindow() const override { return const_cast<ReportWindow *>(this); }
    AppContext *appContext() const override { return m_context; }
    const HelpService *helpService() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ReportWindow(AppContext *context);
    void buildToolbar(QWidget *panel);
    void buildMenus();
    QAction *addCommandItem(QMenu *menu, EditorCommand command, int picture, const char *shortcutText = nullptr);
    QAction *addFileItem(QMenu *menu, FileItem item, const QIcon &icon, const char *shortcutText,
                         std::function<void()> run);
    void prepareMenu(QMenu *menu);
    void addKey(const QKeySequence &key, std::function<void()> run);
    // Saves under `name`, which becomes the report's file name when the save succeeds.
    bool writeReport(const QString &name);
    bool chooseFile(const QString &folder, QString *chosenName);
    QString startFolder() const;
    void showFileName();
    void showHelp();
    void showViewMenu(const QPoint &globalPosition);

    AppContext *m_context;
    RichTextEditor *m_editor = nullptr;
    std::unique_ptr<ReportPrinting> m_printing;
    PrintSettings m_printSettings;
    // The page size a window hidden at beginReport() had: its view gives the report one when it
    // shows.
    std::optional<QSizeF> m_pageSizeWhenShown;
    QString m_fileName;
    QString m_lastName;
    ReportFiles::Format m_lastFormat = ReportFiles::Format::Rtf;
    bool m_viewMode = false;
    bool m_boldOnlyHeadings = false;
    QString m_linkHint;
    FileChooser m_chooser;
    QHash<Tool, ImageButton *> m_tools;
    QHash<Menu, QMenu *> m_menus;
    QHash<FileItem, QAction *> m_fileItems;
    QHash<EditorCommand, QAction *> m_commandItems;
    QList<QAction *> m_submenuItems;   // Insert, Delete, Split, Vertical Alignment of the Table menu
    QAction *m_bullets = nullptr;
    QAction *m_numbering = nullptr;
    ReadOnlyTextMenu *m_viewMenu = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_ruler = nullptr;
};
