/*
 * Turns text Qt would guess to be markup into escaped markup that displays literally.
 */
#include "controls/core/plaintooltip.h"

#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    if (text.isEmpty() || !Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}
