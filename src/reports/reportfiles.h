#pragma once

#include "platform/atomicfile.h"

#include <QString>

class QTextDocument;

// Saving a report: RTF, or HTML with its pictures as PNG files in "images" beside it.
namespace ReportFiles {

enum class Format { Rtf, Html };

// ".rtf" or ".htm".
QString extension(Format format);
// The name with the format's extension: a last ".rtf", ".htm" or ".html" (any case) is replaced,
// any other name gets the extension appended ("Q1.2024 summary" -> "Q1.2024 summary.rtf").
QString withExtension(const QString &fileName, Format format);
// The format a name saves as: its extension, exactly ".rtf" or ".htm"; else none (false).
bool formatOf(const QString &fileName, Format *format);

// Why a save failed: the cause, and the system's words for it.
struct Failure
{
    AtomicFile::Fault fault = AtomicFile::Fault::None;
    QString detail;
};

// Writes the whole report; false when the file (or, for HTML, a picture) could not be written,
// with its cause in `failure`. The file is replaced only when everything was written (see
// AtomicFile: a linked file is written, a read-only one refused). New files (and a new pictures
// folder) are owner-only.
bool saveRtf(const QTextDocument &document, const QString &fileName, Failure *failure = nullptr);
// The HTML is titled "Ambrell Report"; its pictures are written as
// "images/<base name>.ambrell-<N>.png" beside it (the folder made when missing, and removed again
// when the save fails), numbered from 1 past the numbers the report saved there before still
// uses, and addressed URL-encoded, with their sizes; the old report's pictures go once the new
// page is in place. An internal link is written without address.
bool saveHtml(const QTextDocument &document, const QString &fileName, Failure *failure = nullptr);
bool save(const QTextDocument &document, const QString &fileName, Format format, Failure *failure = nullptr);

} // namespace ReportFiles
