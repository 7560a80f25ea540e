#pragma once

#include <QString>

class Shell;

// The program's help: one HTML page per help context number in the resource folder "help/",
// opened in the browser through `Shell`. Windows call it from F1, help buttons and help links.
class HelpService
{
public:
    // `helpDir` is the resource folder "help"; `shell` must outlive this service.
    HelpService(QString helpDir, Shell &shell);

    // The page of a context number ("appointments.html"); empty for a number without a page.
    static QString pageOf(int contextNumber);
    static QString startPage() { return QStringLiteral("index.html"); }
    // Every context number that has a page.
    static QList<int> contextNumbers();

    // Opens the page of a context number; false when there is none, the file is missing or the
    // desktop could not open it. The caller reports a failure ("Cannot open file.").
    bool showContext(int contextNumber) const;
    // Help > Contents: the start page.
    bool showContents() const;

private:
    bool open(const QString &page) const;

    QString m_helpDir;
    Shell &m_shell;
};
