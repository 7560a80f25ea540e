#pragma once

#include <QString>

// `text` as a tool tip shows it: as it stands, never read as markup. Qt takes a tool tip that
// looks like markup for rich text; such a text is escaped (and kept on its lines), any other is
// returned unchanged. For every tool tip made from a language text, a record or a path.
QString plainToolTip(const QString &text);
