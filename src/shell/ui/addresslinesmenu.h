#pragma once

#include <QStringList>

class QMenu;
class QWidget;
class Shell;

// The pop-up of stored e-mail or web lines (contact editor, address list cells, reminder and
// Today windows): one icon-less item per non-empty line, captioned exactly as stored, opening
// the line's address with the desktop. A line that makes no address is left alone, silently.
class AddressLinesMenu
{
public:
    enum class Kind { Mail, Web };

    // Fills `menu` (created under `parent` at the first call, reused later). Returns false and
    // leaves the menu unshown when no line is set.
    static bool fill(QMenu *&menu, QWidget *parent, const QStringList &lines, Kind kind, Shell &shell);
    // The menu caption that shows `line` as it is ("&" is no access key).
    static QString caption(const QString &line);
};
