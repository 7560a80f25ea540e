#pragma once

// The sample database the benchmarks read: written once per process and name into a temporary
// folder, dated at one fixed today so every run measures the same rows.
#include "data/database.h"
#include "tools/sampledatabase.h"

#include <QFile>
#include <QTemporaryDir>

inline const Moment SampleToday = Moment::fromDate(QDate(2025, 3, 10)).value();

inline QString samplePath(const QString &name = QStringLiteral("sample.abx"))
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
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
