#pragma once

#include "richtext/storeddocument.h"

class QMimeData;
class QTextCursor;

// What the editor's copy gives and its paste takes. Paste prefers our stored form, then a
// picture, then HTML, then plain text. Pasted HTML loads nothing from files or the network:
// pictures come only from the clipboard data itself (the picture data or data: addresses in the
// HTML); every other picture, style sheet link and background image is dropped.
namespace RichText {

// The selection as clipboard data, plus the picture itself when the selection is one picture;
// null when nothing is selected.
QMimeData *editorCopyData(const QTextCursor &selection);

bool canPasteData(const QMimeData *data);

enum class PasteOutcome {
    Nothing,          // no usable data
    Inserted,
    PictureRefused,   // a picture above the stored form's limits; nothing inserted
    Cut,              // content the stored form could not keep went in as plain text, shortened
                      // to the text that still fits
    PicturesLeftOut,  // inserted without the pictures HTML names only by an address
};
// Replaces the cursor's selection with the data, as one undo step.
PasteOutcome pasteData(QTextCursor &cursor, const QMimeData *data, const StoredLimits &limits = {});

} // namespace RichText
