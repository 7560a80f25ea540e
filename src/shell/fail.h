#pragma once

#include <QString>

// Gives `text` to a caller that asked for the reason (`error` may be null): `return fail(error, why);`.
inline bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
