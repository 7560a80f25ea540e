/*
 * Turns the fault that a failed write ended with into one sentence for the user. Faults with a
 * wording of their own ignore the detail; the others show the detail or, when it is empty, a
 * general sentence.
 */
#include "platform/filefaulttext.h"

#include "shell/texts.h"

QString diskFullText() { return uiText("Disk full message", "The disk is full."); }

QString fileFaultText(AtomicFile::Fault fault, const QString &detail)
{
    switch (fault) {
    case AtomicFile::Fault::DiskFull:
        return diskFullText();
    case AtomicFile::Fault::FileReadOnly:
        return uiText("File read-only message", "The file is read-only.");
    case AtomicFile::Fault::FolderNotWritable:
        return uiText("Folder not writable message", "You may not write in this folder.");
    case AtomicFile::Fault::DiskReadOnly:
        return uiText("Disk read-only message", "The disk is read-only.");
    // Both cases leave the switch for the fallback below instead of returning an empty text.
    case AtomicFile::Fault::None:
    case AtomicFile::Fault::Other:
        break;
    }
    return detail.isEmpty() ? uiText("File write error message", "The file could not be written.") : detail;
}
