/*
 * Carries out the editor's insert commands on the view that is active when a command runs, and
 * does nothing if that view is missing or read-only. Each handler gathers its input first, from a
 * file, a dialog or the clock, and then edits the document through a text cursor. Pictures take
 * the longest path: insertPicture asks for a file, insertPictureFile has it read on a worker
 * thread, and the view is checked again before the bytes go in.
 */
#include "richtext/ui/insertcommands.h"

#include "platform/clock.h"
#include "platform/offthread.h"
#include "richtext/datetimetext.h"
#include "richtext/picturefile.h"
#include "richtext/richdocument.h"
#include "richtext/ui/horizontallinedialog.h"
#include "richtext/ui/richtexteditor.h"
#include "richtext/ui/richtexthost.h"
#include "shell/appcontext.h"
#include "shell/messageboxflag.h"
#include "shell/texts.h"
#include "shell/ui/messagebox.h"
#include "shell/ui/windowplacement.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

#include <atomic>

InsertCommands::InsertCommands(RichTextEditor *editor) : QObject(editor), m_editor(editor)
{
    using C = EditorCommand;
    EditorCommands *commands = editor->commands();
    commands->setHandler(C::InsertPicture, [this] { insertPicture(); });
    commands->setHandler(C::InsertHorizontalLine, [this] { insertLine(); });
    // The enum value travels as an int and is cast back in insertDateTime, so only values of
    // RichText::DateTimeText may be passed.
    commands->setHandler(C::InsertDateAndTime, [this] { insertDateTime(int(RichText::DateTimeText::DateAndTime)); });
    commands->setHandler(C::InsertDate, [this] { insertDateTime(int(RichText::DateTimeText::Date)); });
    commands->setHandler(C::InsertTime, [this] { insertDateTime(int(RichText::DateTimeText::Time)); });
}

// The first entry repeats the patterns of all the others, so a format added or dropped must be
// changed in both places. The filters only steer what the file dialog lists; whether a picture is
// taken is decided when its bytes are read and inserted.
QStringList InsertCommands::pictureFilters()
{
    // The patterns name what the list lets through; the first description says "All".
    return {
        QStringLiteral("All (*.bmp *.png *.gif *.dib *.jpeg *.jpg *.emf *.wmf)"),
        QStringLiteral("Windows bitmaps (*.bmp)"),
        QStringLiteral("Portable network graphic images (*.png)"),
        QStringLiteral("CompuServe images (*.gif)"),
        QStringLiteral("Device independant Windows bitmaps (*.dib)"),
        QStringLiteral("JPEG images (*.jpeg)"),
        QStringLiteral("JPG images (*.jpg)"),
        QStringLiteral("Windows enhanced meta files (*.emf)"),
        QStringLiteral("Windows metafiles (*.wmf)"),
    };
}

void InsertCommands::insertPicture()
{
    RichTextView *view = m_editor->activeView();
    if (!view || view->isReadOnly())
        return;
    // Held to the end of the function, so it also spans the reading of the picture and a possible
    // error message.
    MessageBoxUpGuard up;
    QFileDialog dialog(m_editor->dialogParent());
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(pictureFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    insertPictureFile(dialog.selectedFiles().constFirst());
}

namespace {

// Reads and decodes the file on a worker thread; the editor stays painted meanwhile and a
// progress window with Cancel shows when the work takes a while. Empty when cancelled or refused.
QByteArray readPictureOffThread(const QString &path, QWidget *parent, RichText::PictureError *error)
{
    // Atomic because the Cancel button sets it on this thread while the worker may be reading it.
    // The worker uses this and the other locals by reference, so runOffThread must not return
    // before the work is done.
    std::atomic<bool> cancel{false};
    QByteArray bytes;
    QProgressDialog progress(uiText("Reading Picture", "Reading the picture..."), uiText("Cancel Button", "Cancel"), 0,
                             0, parent);
    progress.setWindowTitle(QStringLiteral("Ambrell"));
    progress.setWindowModality(Qt::ApplicationModal);
    // In milliseconds: a picture read faster than this never makes the window flash up.
    progress.setMinimumDuration(300);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, [&] { cancel = true; });
    runOffThread([&] { bytes = RichText::readPictureFile(path, {}, &cancel, error); }, QEventLoop::ExcludeSocketNotifiers);
    // Cancel wins even if it arrives when the bytes are already complete; they are dropped.
    if (cancel) {
        *error = RichText::PictureError::Cancelled;
        return {};
    }
    return bytes;
}

} // namespace

bool InsertCommands::insertPictureFile(const QString &path)
{
    // A guarded pointer, because events are handled during the reading and the view may be
    // destroyed meanwhile; it then turns null and the check after the reading catches it.
    QPointer<RichTextView> view = m_editor->activeView();
    if (!view || view->isReadOnly())
        return false;
    RichText::PictureError error = RichText::PictureError::Unreadable;
    const QByteArray bytes = readPictureOffThread(path, m_editor->dialogParent(), &error);
    if (!view || view->isReadOnly())
        return false;
    if (error == RichText::PictureError::Cancelled)
        return false;
    QTextCursor cursor = view->textCursor();
    // Empty bytes are never passed on to the insertion. A cancelled reading has already returned
    // without a message, since the user asked for it; a failed reading or a refused picture is
    // reported by file name.
    if (bytes.isEmpty() || !RichText::insertPictureBytes(cursor, bytes)) {
        showMessage(m_editor->dialogParent(), MessageKind::Error,
                    fillPlaceholders(uiText("Picture error message", "The picture <%f> could not be inserted."),
                                     {{QStringLiteral("<%f>"), QFileInfo(path).fileName()}}));
        return false;
    }
    // textCursor() returns a copy, so the view's own caret moves only when the changed cursor is
    // handed back.
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
    return true;
}

void InsertCommands::insertLine()
{
    RichTextView *view = m_editor->activeView();
    if (!view || view->isReadOnly())
        return;
    QWidget *host = m_editor->dialogParent();
    HorizontalLineDialog dialog(m_editor->host() ? m_editor->host()->helpService() : nullptr, host);
    centreWindow(&dialog, host);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QTextCursor cursor = view->textCursor();
    RichText::insertHorizontalLine(cursor, dialog.lineWidth(), dialog.color());
    view->setTextCursor(cursor);
    view->ensureCursorVisible();
}

const Clock &InsertCommands::clock() const
{
    // Static because a reference to it is returned and must stay valid after the call; it serves
    // when there is no host or no context.
    static const SystemClock system;
    const AppContext *context = m_editor->host() ? m_editor->host()->appContext() : nullptr;
    return context ? context->clock() : static_cast<const Clock &>(system);
}

void InsertCommands::insertDateTime(int kind)
{
    RichTextView *view = m_editor->activeView();
    if (!view || view->isReadOnly())
        return;
    // The clock is read once for both parts, so a call around midnight cannot join the old date to
    // the new time.
    const Moment now = clock().now();
    // Typed text next to a picture or line takes the text format, not the object's.
    QTextCharFormat format = view->currentCharFormat();
    if (format.objectType() != QTextFormat::NoObject || format.isImageFormat())
        format = RichText::standardTextStyle(RichText::NormalText);
    // A selection is replaced by the text. The cursor is not handed back here: the document itself
    // pushes the view's caret behind text inserted at its position.
    view->textCursor().insertText(RichText::dateTimeText(now.date(), now.time(), RichText::DateTimeText(kind)), format);
    view->ensureCursorVisible();
}
