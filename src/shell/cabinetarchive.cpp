/*
 * Writes, lists and unpacks backup cabinets, leaving the format itself to a separately loaded
 * module. Each operation checks its input file, fetches the module function by name and passes
 * `error` along, so a failure is reported by whichever step met it. Both directions avoid
 * half-made results: write() goes through AtomicFile, and extract() unpacks to a scratch folder
 * and renames.
 */
#include "shell/cabinetarchive.h"

#include "platform/apppaths.h"
#include "platform/atomicfile.h"
#include "platform/filefaulttext.h"
#include "platform/loadedmodule.h"
#include "platform/regularfile.h"
#include "shell/fail.h"
#include "shell/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

QString cannotReadText(const QString &path)
{
    return fillPlaceholders(uiText("Cabinet read error message", "Cannot read <%f>."),
                            {{QStringLiteral("<%f>"), QDir::toNativeSeparators(path)}});
}

QString noMemberText(const QString &memberName)
{
    return fillPlaceholders(uiText("Cabinet member missing message", "The cabinet holds no member <%v>."),
                            {{QStringLiteral("<%v>"), memberName}});
}

// The cabinet module's calls (libgcab), loaded at the first backup or restore.
template <typename Function>
Function cabinetFunction(const char *name, QString *error)
{
    // The cast is not checked by the compiler: the type given by the caller must match the
    // parameters and return type of the module's function of that name, so change both together.
    // On null the error text is already set and callers just return.
    const auto function = reinterpret_cast<Function>(moduleFunction(QStringLiteral("ambrell-cabinet"), name));
    if (!function)
        fail(error, uiText("Cabinet module missing message", "The cabinet module (ambrell-cabinet) was not found."));
    return function;
}

using Members = QList<QPair<QString, qint64>>;

// The members' names and sizes in the cabinet's order; nullopt when the file is no readable cabinet.
std::optional<Members> readCabinetMembers(const QString &cabinetPath, QString *error)
{
    // Tested first, so an unreadable path is reported as such without loading the module.
    if (!isRegularFile(cabinetPath)) {
        fail(error, cannotReadText(cabinetPath));
        return std::nullopt;
    }
    const auto read = cabinetFunction<bool (*)(const QString &, Members *, QString *)>("ambrellCabinetMembers", error);
    Members members;
    // Either failure has filled in `error` by now.
    if (!read || !read(cabinetPath, &members, error))
        return std::nullopt;
    return members;
}

} // namespace

namespace CabinetArchive {

bool write(const QString &cabinetPath, const QString &sourceFile, const QString &memberName, QString *error)
{
    const QFileInfo target(cabinetPath);
    // Missing parent folders are created as well; a folder that already exists counts as success.
    if (!QDir().mkpath(target.absolutePath()))
        return fail(error, fillPlaceholders(uiText("Cabinet folder error message", "Cannot create the folder <%f>."),
                                            {{QStringLiteral("<%f>"), QDir::toNativeSeparators(target.absolutePath())}}));
    if (!QFileInfo(sourceFile).isFile())
        return fail(error, cannotReadText(sourceFile));

    // The cabinet is built in memory (compressed, so smaller than the database), then written
    // in one step: a full disk keeps the previous backup whole.
    const auto pack = cabinetFunction<bool (*)(const QString &, const QString &, QByteArray *, QString *)>(
        "ambrellCabinetPack", error);
    QByteArray cabinet;
    if (!pack || !pack(sourceFile, memberName, &cabinet, error))
        return false;
    AtomicFile out(cabinetPath);
    // A backup holds every password: owner-only, also where it replaces a file others could read;
    // a FAT stick, which keeps no modes, still takes it.
    out.setModes(AtomicFile::Modes::OwnerOnlyIfKept);
    // The steps stop at the first failure, so commit() is not reached after an incomplete write,
    // and the message comes from the fault of the step that failed.
    if (!out.open() || !out.write(cabinet) || !out.commit())
        return fail(error, fileFaultText(out.fault(), out.errorString()));
    return true;
}

std::optional<QStringList> members(const QString &cabinetPath, QString *error)
{
    const std::optional<Members> members = readCabinetMembers(cabinetPath, error);
    if (!members)
        return std::nullopt;
    QStringList names;
    for (const auto &[name, size] : *members)
        names.append(name);
    return names;
}

std::optional<qint64> memberSize(const QString &cabinetPath, const QString &memberName, QString *error)
{
    const std::optional<Members> members = readCabinetMembers(cabinetPath, error);
    if (!members)
        return std::nullopt;
    // Stays empty until a name matches, which keeps a member of 0 bytes distinct from a missing
    // one. With duplicate names the first in the cabinet's order wins. The comparison is
    // case-sensitive.
    std::optional<qint64> size;
    for (const auto &[name, memberBytes] : *members) {
        if (name == memberName) {
            size = memberBytes;
            break;
        }
    }
    if (!size)
        fail(error, noMemberText(memberName));
    return size;
}

// Unpacks to a scratch folder, restricts the file's access and then moves it to its destination.
// Unlike write(), it does not create the destination's folder.
bool extract(const QString &cabinetPath, const QString &memberName, const QString &destinationFile, QString *error)
{
    if (!isRegularFile(cabinetPath))
        return fail(error, cannotReadText(cabinetPath));
    const auto unpack = cabinetFunction<bool (*)(const QString &, const QString &, const QString &, int *, QString *)>(
        "ambrellCabinetExtract", error);
    if (!unpack)
        return false;
    // The scratch folder is made beside the destination because rename() cannot cross file
    // systems: for "/data/a.db" it lies in "/data". Its destructor removes it with any leftovers
    // on each return below.
    const QFileInfo destination(destinationFile);
    // Unpacked into a private folder first: the destination appears only complete.
    QTemporaryDir scratch(destination.absolutePath() + QStringLiteral("/.ambrell-extract-XXXXXX"));
    if (!scratch.isValid())
        return fail(error, scratch.errorString());
    int matches = 0;
    if (!unpack(cabinetPath, memberName, scratch.path(), &matches, error))
        return false;
    const QString unpacked = scratch.filePath(QStringLiteral("member"));
    // The module can report success without having found the member, so both the count and the
    // file are tested.
    if (matches == 0 || !QFileInfo(unpacked).isFile())
        return fail(error, noMemberText(memberName));
    // Done before the rename, so the file does not appear under its final name with wider access.
    makeOwnerOnly(unpacked);
    // Replaces an existing destination in one step; if it fails, the old file stays as it was.
    if (::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(destination.absoluteFilePath()).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(strerror(errno)));
    return true;
}

} // namespace CabinetArchive
