// The libgcab side of shell/cabinetarchive.cpp, kept in a module of its own: libgcab brings GIO
// and five more libraries that a start without a backup never needs.
// GLib's headers name struct members `signals`; they come before anything of Qt.
#include <libgcab.h>

#include "shell/fail.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace {

// Lets a unique_ptr give back its one GObject reference instead of calling delete, which must not
// be used on GLib objects.
template <typename T>
struct GObjectDeleter
{
    void operator()(T *object) const
    {
        if (object)
            g_object_unref(object);
    }
};
// Use it for references the caller owns, such as the results of the _new functions. A borrowed
// pointer, like the folders listed in ambrellCabinetMembers(), would be released once too often.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectDeleter<T>>;

// Frees the error on every way out of a function. text() copies the message, so the returned
// string stays valid afterwards.
struct GErrorHolder
{
    // GLib expects the pointer to be null when a call starts. One holder can serve several calls
    // in a row because each function here stops at the first failure.
    GError *error = nullptr;
    ~GErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString text() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

// Returns a new reference that the caller must release. The path is converted to the file system's
// encoding, not to UTF-8 as member names are.
GFile *fileFor(const QString &path) { return g_file_new_for_path(QFile::encodeName(path).constData()); }

// Loads a cabinet's directory; the returned stream must outlive any extraction.
struct LoadedCabinet
{
    GPtr<GCabCabinet> cabinet;
    GPtr<GInputStream> stream;
};

// Opens the file and reads the cabinet's directory into `loaded`, which the caller owns. After a
// failure it may be partly filled and is fit just for destruction.
bool load(const QString &cabinetPath, LoadedCabinet *loaded, QString *error)
{
    GPtr<GFile> file(fileFor(cabinetPath));
    GErrorHolder err;
    GPtr<GFileInputStream> input(g_file_read(file.get(), nullptr, &err.error));
    if (!input)
        return fail(error, err.text());
    loaded->cabinet.reset(gcab_cabinet_new());
    // release() hands the one reference over to loaded->stream; get() here would leave two owners
    // of the same stream.
    loaded->stream.reset(G_INPUT_STREAM(input.release()));
    if (!gcab_cabinet_load(loaded->cabinet.get(), loaded->stream.get(), nullptr, &err.error))
        return fail(error, err.text());
    return true;
}

// Passed through libgcab to chooseMember(), which reads both names and counts in `matches`.
struct ExtractChoice
{
    QByteArray memberName;
    QByteArray extractName;
    int matches = 0;
};

// Called by libgcab for the files of the cabinet; TRUE unpacks the file and FALSE skips it. Names
// are compared byte by byte, so upper and lower case differ. With duplicate names each match is
// counted and given the same output name.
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

// The bytes of a cabinet holding `sourceFile` as its one member `memberName` (MSZIP).
extern "C" __attribute__((visibility("default"))) bool ambrellCabinetPack(const QString &sourceFile,
                                                                          const QString &memberName,
                                                                          QByteArray *cabinet, QString *error)
{
    // Nests the source file in a folder, the folder in a cabinet, and writes the cabinet to
    // memory.
    GErrorHolder err;
    GPtr<GCabCabinet> built(gcab_cabinet_new());
    GPtr<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
    GPtr<GFile> source(fileFor(sourceFile));
    GPtr<GCabFile> member(gcab_file_new_with_file(memberName.toUtf8().constData(), source.get()));
    // The second call is skipped when the first fails, so err receives at most one error.
    if (!gcab_folder_add_file(folder.get(), member.get(), FALSE, nullptr, &err.error)
        || !gcab_cabinet_add_folder(built.get(), folder.get(), &err.error))
        return fail(error, err.text());
    GPtr<GOutputStream> buffer(g_memory_output_stream_new_resizable());
    if (!gcab_cabinet_write_simple(built.get(), buffer.get(), nullptr, nullptr, nullptr, &err.error)
        || !g_output_stream_close(buffer.get(), nullptr, &err.error))
        return fail(error, err.text());
    // A cast of the pointer that `buffer` still owns, so it is not released separately. The
    // QByteArray copies the data, which is freed with the stream on return.
    auto *memory = G_MEMORY_OUTPUT_STREAM(buffer.get());
    *cabinet = QByteArray(static_cast<const char *>(g_memory_output_stream_get_data(memory)),
                          qsizetype(g_memory_output_stream_get_data_size(memory)));
    return true;
}

// The members' names and unpacked sizes in the cabinet's order.
extern "C" __attribute__((visibility("default"))) bool ambrellCabinetMembers(const QString &cabinetPath,
                                                                             QList<QPair<QString, qint64>> *members,
                                                                             QString *error)
{
    LoadedCabinet loaded;
    if (!load(cabinetPath, &loaded, error))
        return false;
    // The array belongs to the cabinet and is not freed here; the loop condition also covers a
    // null array.
    GPtrArray *folders = gcab_cabinet_get_folders(loaded.cabinet.get());
    for (guint i = 0; folders && i < folders->len; ++i) {
        auto *folder = static_cast<GCabFolder *>(g_ptr_array_index(folders, i));
        GSList *files = gcab_folder_get_files(folder);
        for (GSList *item = files; item; item = item->next) {
            auto *file = static_cast<GCabFile *>(item->data);
            members->append({QString::fromUtf8(gcab_file_get_name(file)), qint64(gcab_file_get_size(file))});
        }
        // Frees the list nodes alone; the files in them still belong to the folder.
        g_slist_free(files);
    }
    return true;
}

// Unpacks the member named exactly `memberName` into `folder` as "member"; `*matches` counts the
// members that had the name.
extern "C" __attribute__((visibility("default"))) bool ambrellCabinetExtract(const QString &cabinetPath,
                                                                             const QString &memberName,
                                                                             const QString &folder, int *matches,
                                                                             QString *error)
{
    LoadedCabinet loaded;
    if (!load(cabinetPath, &loaded, error))
        return false;
    // The fixed output name keeps the name stored in the cabinet out of the path that is written.
    ExtractChoice choice{memberName.toUtf8(), QByteArrayLiteral("member"), 0};
    GPtr<GFile> target(fileFor(folder));
    GErrorHolder err;
    const bool ok = gcab_cabinet_extract_simple(loaded.cabinet.get(), target.get(), chooseMember, &choice, nullptr,
                                                &err.error);
    *matches = choice.matches;
    // Success does not mean that a member was found: without a match the call can succeed with a
    // count of 0, so the caller must check it. When the cabinet fails to load, `*matches` is not
    // written.
    return ok || fail(error, err.text());
}
