#pragma once

#include "data/recordkind.h"
#include "shell/mainwindowstate.h"
#include "shell/ui/apphooks.h"
#include "workspace/recorddrag.h"
#include "workspace/recordlistmodel.h"

#include <QObject>
#include <QPointer>

#include <optional>

class AppContext;
class DayListModel;
class DayListView;
class ListCellCommands;
class MainWindow;
class PreviewPopup;
class RecordListView;

// The address, password and note lists of the workspace, and what the four lists share: their
// stored sort and widths, the preview pop-up, the toolbar states the selection decides, double
// clicks and the address list's quick search. The day list itself is filled by the workspace.
class WorkspaceLists : public QObject
{
    Q_OBJECT
public:
    WorkspaceLists(AppContext &context, MainWindow &window, DayListModel &dayModel, QObject *parent = nullptr);
    ~WorkspaceLists() override;

    // A list's view is made with its page, and filled when its page is first shown after a
    // change, or when one of these asks for it: a list on a hidden page reads nothing until then.
    RecordListModel *model(RecordListKind kind) const { ensureFilled(kind); return m_models[int(kind)]; }
    RecordListView *view(RecordListKind kind) const { ensureFilled(kind); return m_views[int(kind)]; }
    // The main window's page maker: the view of a list, made at the first call.
    RecordListView *makeView(RecordListKind kind);
    // The day list, once the workspace has made it, shares the double click, the preview and the tools.
    void attachDayList(DayListView &dayList);
    // The list of a page (the day list for appointments); null for none and for a day list not yet made.
    RecordListView *listOfPage(MainPage page) const;
    WorkspaceList listOf(const QObject *receiver) const;

    // Refills one list (an announced ID is selected afterwards) or all three.
    void refresh(RecordListKind kind, std::optional<qint64> selectId = std::nullopt);
    void refreshAll();
    // Fills the list of a page just shown when a change came while it was hidden.
    void pageShown(MainPage page);
    // The address list's titles follow the "Custom Title" choice.
    void refreshAddressList() { refresh(RecordListKind::Addresses); }

    std::optional<qint64> selectedId(MainPage page) const;
    bool selectRecord(MainPage page, qint64 id);
    void quickSearch(const QString &text);

    // Stored list layout: read once at start, written with the window state.
    void readListSettings();
    void writeListSettings();
    void translateHeaders();

    // The preview pop-up under a row of a list.
    void showPreview(WorkspaceList list, int row);
    void showPreview(WorkspaceList list);
    bool previewExists() const { return !m_preview.isNull(); }
    bool previewVisible() const;
    void closePreview();
    PreviewPopup *preview() const { return m_preview; }
    // The commands of the address and password lists' picture cells.
    ListCellCommands &cells() const { return *m_cells; }

signals:
    // A click on the completion cell of a day-list record row.
    void markCompletedRequested();

private:
    void connectDrag(RecordListView *view, DragSource source);
    bool isShown(RecordListKind kind) const;
    void fill(RecordListKind kind, std::optional<qint64> selectId);
    void ensureFilled(RecordListKind kind) const;
    void updateTools(WorkspaceList list);
    void afterDelete(RecordKind kind, qint64 id);
    bool customTitleChosen() const;

    AppContext &m_context;
    MainWindow &m_window;
    DayListModel &m_dayModel;
    DayListView *m_dayList = nullptr;
    RecordListModel *m_models[3] = {};
    RecordListView *m_views[3] = {};
    // Stored layout for the views not made yet, written back unchanged while they are not.
    std::optional<int> m_notesWidth;
    std::optional<int> m_dayWidths[2];
    // Lists whose page was hidden at a change: filled on their next showing, then selecting the
    // last record announced meanwhile.
    bool m_stale[3] = {};
    std::optional<qint64> m_pendingSelect[3];
    QPointer<PreviewPopup> m_preview;
    ListCellCommands *m_cells; // owned by the main window, like the menus it shows
};

RecordListKind recordListKindOf(RecordKind kind, bool *ok);
