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
    // False when nothing takes it, or when the local file or folder named is not there.
    virtual bool openUrl(const QUrl &url) = 0;
    // Starts a program detached, with its arguments as given.
    virtual bool startProgram(const QString &program, const QStringList &arguments = {}) = 0;
};

// A location typed by the user or stored with a record as one target for openUrl: a text that
// starts with a scheme of two letters or more is a link (parsed tolerantly, so a space or a quote
// keeps it one link); anything else, a drive letter ("C:") included, is a local path.
QUrl urlOfLocation(const QString &text);

class DesktopShell final : public Shell
{
public:
    bool openUrl(const QUrl &url) override;
    bool startProgram(const QString &program, const QStringList &arguments = {}) override;
};
