#pragma once

#include "data/recordkind.h"
#include "shell/recordhooks.h"

#include <QList>
#include <QObject>
#include <QRect>

#include <functional>

class AppContext;
class HelpService;
class MainWindow;
class RecordSticker;
class WorkspaceCommands;

// What the stickers take from the rest of the program; each may stay unset.
struct StickerServices
{
    const HelpService *help = nullptr;
    // Go To: the main window shown, the record brought into view, the main window in front.
    std::function<void(RecordKind kind, qint64 id)> goTo;
    // The available areas of the present screens, the primary's first (default: the desktop's).
    std::function<QList<QRect>()> screenAreas;
};

// Opens, keeps and closes the desktop stickers of appointments, address-book records and notes:
// at most one per record, in the open-window list `OpenStickers`. An opened sticker takes its
// colour, bounds, on-top state and transparency from the record's sticker columns (or a new
// sticker's defaults) and shows the record's title and text; a change to the record shows at
// once, a deleted record's sticker closes. Changed stickers are written when the program loses
// the focus and when it quits, and stay open for the next start.
class StickerManager : public QObject, public StickerCommands
{
    Q_OBJECT
public:
    StickerManager(AppContext &context, StickerServices services, QObject *parent = nullptr);
    // The open stickers go without closing: they stay stored as open for the next start.
    ~StickerManager() override;

    // The "Show as sticker" buttons of the day list, the time grid, the address book and the
    // notes open the sticker of the selected record (nothing while none is selected); Exit keeps
    // the open stickers stored as open.
    void connectMainWindow(MainWindow &window, const WorkspaceCommands &workspace);
    // The program is ending: what changed is written, and the stickers close without being
    // stored as closed (quitting closes every window), so they come back at the next start.
    void prepareQuit();

    // `ShowAppointmentSticker`, `ShowAddressSticker`, `ShowNoteSticker`: raises an open sticker of
    // the record, else opens one (S_Visible "Y" when `storeVisible`). Null when the record is gone
    // or could not be read (the failure is reported). Without `storeVisible` (a reopening) the
    // sticker is a window the program opens on its own (LateWindows).
    RecordSticker *showSticker(RecordKind kind, qint64 id, bool storeVisible);
    // Opens the stickers stored as open, without storing anything: appointments, address-book
    // records, then notes, each in ID order, at most MaxReopened in all.
    void reopenStickers();
    static constexpr int MaxReopened = 100;

    RecordSticker *stickerOf(RecordKind kind, qint64 id) const;
    QList<RecordSticker *> stickers() const;
    // Writes every sticker changed since its last write, keeping it stored as open.
    void saveChanged();

    // StickerCommands
    bool raiseSticker(RecordKind kind, qint64 id) override;
    void openSticker(RecordKind kind, qint64 id) override { showSticker(kind, id, true); }
    void closeStickersOf(RecordKind kind, qint64 id) override;

private:
    // The title and text of the record into the sticker; false when the record is gone.
    bool fill(RecordSticker *sticker, const class Row &row);
    bool fillContent(RecordSticker *sticker, const class Row &row);
    void reload(RecordKind kind, qint64 id);

    AppContext &m_context;
    StickerServices m_services;
};
