#pragma once

// The sample database the benchmarks read: written once per process and name into a temporary
// folder, dated at one fixed today so every run measures the same rows.
#include "data/database.h"
#include "tools/sampledatabase.h"

#include <QFile>
#include <QTemporaryDir>

inline const Moment SampleToday = Moment::fromDate(QDate(2025, 3, 10)).value();

inline QTemporaryDir &sampleDir()
{
    static QTemporaryDir dir;
    return dir;
}

inline QString samplePath(const QString &name = QStringLiteral("sample.abx"))
{
    const QString path = sampleDir().filePath(name);
    if (!QFile::exists(path)) {
        QString error;
        if (!writeSampleDatabase(path, SampleSizes(), SampleToday, &error))
            qFatal("cannot write the sample database: %s", qPrintable(error));
    }
    return path;
}

// A sample opened for the whole process. It is never closed: closing it during static
// destruction would outlive the SQL driver.
inline Database &openSample(const QString &name)
{
    auto *db = new Database;
    if (!db->open(samplePath(name), true).ok())
        qFatal("cannot open the sample database");
    return *db;
}

// A sample `factor` times the default one in every kind (5: about 100,000 appointments), opened
// for the whole process like openSample.
inline Database &openScaledSample(const QString &name, int factor)
{
    SampleSizes sizes;
    sizes.appointments *= factor;
    sizes.series *= factor;
    sizes.contacts *= factor;
    sizes.passwords *= factor;
    sizes.notes *= factor;
    const QString path = sampleDir().filePath(name);
    QString error;
    if (!QFile::exists(path) && !writeSampleDatabase(path, sizes, SampleToday, &error))
        qFatal("cannot write the scaled sample: %s", qPrintable(error));
    auto *db = new Database;
    if (!db->open(path, true).ok())
        qFatal("cannot open the scaled sample");
    return *db;
}
