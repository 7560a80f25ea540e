#pragma once

// GLib's headers name struct members `signals`; they come before anything of Qt.
#include <libgcab.h>

#include "data/database.h"
#include "data/schema.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

// Helpers shared by the backup tests: seeded databases and hand-made cabinets.
namespace backupfixture {

// A fresh database with `notes` notes and an appointment; returns false on any failure.
inline bool seedDatabase(const QString &path, int notes)
{
    if (!createEmptyDatabase(path))
        return false;
    Database db;
    if (!db.open(path, true).ok())
        return false;
    Transaction t(db);
    for (int i = 0; i < notes; ++i) {
        RowValues note;
        note.setText(QStringLiteral("Title"), QStringLiteral("Note %1 ").arg(i) + QString(200, QLatin1Char('x')));
        if (!db.append(QStringLiteral("Notes"), note))
            return false;
    }
    RowValues appointment;
    appointment.setText(QStringLiteral("Task"), QStringLiteral("Dentist"));
    if (!db.append(QStringLiteral("Tasks"), appointment))
        return false;
    return t.commit();
}

// "ID|Title" of every note, in ID order, and the appointments' subjects.
inline QStringList contents(Database &db)
{
    QStringList out;
    Cursor notes = db.select(QStringLiteral("SELECT ID, Title FROM Notes ORDER BY ID"));
    while (notes.next())
        out << notes.rawValue(QStringLiteral("ID")).toString() + QLatin1Char('|')
                   + notes.rawValue(QStringLiteral("Title")).toString();
    Cursor tasks = db.select(QStringLiteral("SELECT Task FROM Tasks ORDER BY ID"));
    while (tasks.next())
        out << tasks.rawValue(QStringLiteral("Task")).toString();
    return out;
}

// A cabinet with the given members, each holding `content`, written by the library directly.
inline bool writeCabinet(const QString &cabinetPath, const QStringList &members, const QByteArray &content)
{
    GCabCabinet *cabinet = gcab_cabinet_new();
    GCabFolder *folder = gcab_folder_new(GCAB_COMPRESSION_MSZIP);
    bool ok = true;
    for (const QString &name : members) {
        GBytes *bytes = g_bytes_new(content.constData(), gsize(content.size()));
        GCabFile *file = gcab_file_new_with_bytes(name.toUtf8().constData(), bytes);
        ok = ok && gcab_folder_add_file(folder, file, FALSE, nullptr, nullptr);
        g_object_unref(file);
        g_bytes_unref(bytes);
    }
    ok = ok && gcab_cabinet_add_folder(cabinet, folder, nullptr);
    GFile *target = g_file_new_for_path(QFile::encodeName(cabinetPath).constData());
    GFileOutputStream *out = g_file_replace(target, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, nullptr);
    ok = ok && out && gcab_cabinet_write_simple(cabinet, G_OUTPUT_STREAM(out), nullptr, nullptr, nullptr, nullptr);
    if (out) {
        g_output_stream_close(G_OUTPUT_STREAM(out), nullptr, nullptr);
        g_object_unref(out);
    }
    g_object_unref(target);
    g_object_unref(folder);
    g_object_unref(cabinet);
    return ok;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every entry of a folder, hidden ones included.
inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace backupfixture
