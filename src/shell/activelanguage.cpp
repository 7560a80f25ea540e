/*
 * Names the language file behind the active texts.
 */
#include "shell/activelanguage.h"

#include "shell/languagetable.h"
#include "shell/texts.h"

QString activeLanguageFileName()
{
    const auto *table = dynamic_cast<const LanguageTable *>(activeTextSource());
    if (!table)
        return {};
    const QString &path = table->fileName();
    // Either separator counts; without one, -1 + 1 keeps everything.
    return path.mid(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
}
