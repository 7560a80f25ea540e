// GLib's headers name struct members `signals`; they come before anything of Qt.
#include <libgcab.h>

#include "shell/cabinetarchive.h"

#include "platform/apppaths.h"
#include "platform/regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

template <typename T>
struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GErrorHolder
{
    GError *error = nullptr;
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

GFile *fileFor(const QString &path) { return g_file_new_for_path(QFile::encodeName(path).constData()); }

// Loads a cabinet's directory; the returned stream must outlive any extraction.
struct LoadedCabinet
{
    GPtr<GCabCabinet> cabinet;
    GPtr<GInputStream> stream;
};

std::optional<LoadedCabinet> load(const QString &cabinetPath, QString *error)
{
    if (!isRegularFile(cabinetPath)) {
        fail(error, QStringLiteral("Cannot read %1.").arg(QDir::toNativeSeparators(cabinetPath)));
        return std::nullopt;
    }
    GPtr<GFile> file(fileFor(cabinetPath));
    GErrorHolder err;
    GPtr<GFileInputStream> input(g_file_read(file.get(), nullptr, &err.error));
    if (!input) {
        fail(error, err.text());
        return std::nullopt;
    }
    LoadedCabinet loaded{GPtr<GCabCabinet>(gcab_cabinet_new()), GPtr<GInputStream>(G_INPUT_STREAM(input.release()))};
    if (!gcab_cabinet_load(loaded.cabinet.get(), loaded.stream.get(), nullptr, &err.error)) {
        fail(error, err.text());
        return std::nullopt;
    }
    return loaded;
}

// Calls `visit` with every member, in the cabinet's order.
template <typename Visit>
void forEachMember(GCabCabinet *cabinet, Visit visit)
{
    GPtrArray *folders = gcab_cabinet_get_folders(cabinet);
    for (guint i = 0; folders && i < folders->len; ++i) {
        auto *folder = static_cast<GCabFolder *>(g_ptr_array_index(folders, i));
        GSList *files = gcab_folder_get_files(folder);
        for (GSList *item = files; item; item = item->next)
            visit(static_cast<GCabFile *>(item->data));
        g_slist_free(files);
    }
}

struct ExtractChoice
{
    QByteArray memberName;
    QByteArray extractName;
    int matches = 0;
};

gboolean chooseMember(GCabFile *file, gpointer data)
{
    auto *choice = static_cast<ExtractChoice *>(data);
    if (qstrcmp(gcab_file_get_name(file), choice->memberName.constData()) != 0)
        return FALSE;
    ++choice->matches;
    gcab_file_set_extract_name(file, choice->extractName.constData());
    return TRUE;
}

} // namespace

namespace CabinetArchive {

bool write(const QString &cabinetPath, const QString &sourceFile, const QString &memberName, QString *error)
{
    const QFileInfo target(cabinetPath);
    if (!QDir().mkpath(target.absolutePath()))
        return fail(error, QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(target.absolutePath())));
    if (!QFileInfo(sourceFile).isFile())
        return fail(error, QStringLiteral("Cannot read %1.").arg(QDir::toNativeSeparators(sourceFile)));

    GErrorHolder err;
    GPtr<GCabCabinet> cabinet(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GPtr<GFile> source(fileFor(sourceFile));
    GPtr<GCabFile> member(gcab_file_new_with_file(memberName.toUtf8().constData(), source.get()));
    if (!gcab_folder_add_file(folder.get(), member.get(), FALSE, nullptr, &err.error)
        || !gcab_cabinet_add_folder(cabinet.get(), folder.get(), &err.error))
        return fail(error, err.text());

    // The cabinet is built in memory (compressed, so smaller than the database) and then saved
    // through QSaveFile, which writes a temporary file beside the target and renames it over it.
    GPtr<GOutputStream> buffer(g_memory_output_stream_new_resizable());
    if (!gcab_cabinet_write_simple(cabinet.get(), buffer.get(), nullptr, nullptr, nullptr, &err.error)
        || !g_output_stream_close(buffer.get(), nullptr, &err.error))
        return fail(error, err.text());
    auto *memory = G_MEMORY_OUTPUT_STREAM(buffer.get());
    const char *bytes = static_cast<const char *>(g_memory_output_stream_get_data(memory));
    const qint64 size = qint64(g_memory_output_stream_get_data_size(memory));

    QSaveFile out(cabinetPath);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return fail(error, out.errorString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(bytes, size) != size) {
        const QString reason = out.errorString();
        out.cancelWriting();
        return fail(error, reason);
    }
    if (!out.commit())
        return fail(error, out.errorString());
    makeOwnerOnly(cabinetPath);
    return true;
}

std::optional<QStringList> members(const QString &cabinetPath, QString *error)
{
    auto loaded = load(cabinetPath, error);
    if (!loaded)
        return std::nullopt;
    QStringList names;
    forEachMember(loaded->cabinet.get(), [&](GCabFile *file) { names.append(QString::fromUtf8(gcab_file_get_name(file))); });
    return names;
}

std::optional<qint64> memberSize(const QString &cabinetPath, const QString &memberName, QString *error)
{
    auto loaded = load(cabinetPath, error);
    if (!loaded)
        return std::nullopt;
    std::optional<qint64> size;
    const QByteArray name = memberName.toUtf8();
    forEachMember(loaded->cabinet.get(), [&](GCabFile *file) {
        if (!size && qstrcmp(gcab_file_get_name(file), name.constData()) == 0)
            size = qint64(gcab_file_get_size(file));
    });
    if (!size)
        fail(error, QStringLiteral("The cabinet holds no member %1.").arg(memberName));
    return size;
}

bool extract(const QString &cabinetPath, const QString &memberName, const QString &destinationFile, QString *error)
{
    auto loaded = load(cabinetPath, error);
    if (!loaded)
        return false;
    const QFileInfo destination(destinationFile);
    // Unpacked into a private folder first: the destination appears only complete.
    QTemporaryDir scratch(destination.absolutePath() + QStringLiteral("/.ambrell-extract-XXXXXX"));
    if (!scratch.isValid())
        return fail(error, scratch.errorString());
    ExtractChoice choice{memberName.toUtf8(), QByteArrayLiteral("member"), 0};
    GPtr<GFile> folder(fileFor(scratch.path()));
    GErrorHolder err;
    if (!gcab_cabinet_extract_simple(loaded->cabinet.get(), folder.get(), chooseMember, &choice, nullptr, &err.error))
        return fail(error, err.text());
    const QString unpacked = scratch.filePath(QStringLiteral("member"));
    if (choice.matches == 0 || !QFileInfo(unpacked).isFile())
        return fail(error, QStringLiteral("The cabinet holds no member %1.").arg(memberName));
    makeOwnerOnly(unpacked);
    if (::rename(QFile::encodeName(unpacked).constData(), QFile::encodeName(destination.absoluteFilePath()).constData()) != 0)
        return fail(error, QString::fromLocal8Bit(strerror(errno)));
    return true;
}

} // namespace CabinetArchive
