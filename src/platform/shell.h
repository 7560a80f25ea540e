#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// Opens documents and links with the desktop, and starts programs. Arguments are passed as a
// list and never through a shell command line, so no text from a record can change what runs.
class Shell
{
public:
    virtual ~Shell() = default;
    // A web address, "mailto:" link or local file (QUrl::fromLocalFile) in its default handler.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached, with its arguments as given.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {}) = 0;
};

class DesktopShell final : public Shell
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
};
