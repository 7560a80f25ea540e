#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

// Whether a shared library whose path holds `library` is mapped into this process.
inline bool libraryMapped(const char *library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// Runs a copy of this test program from an empty folder, where no module is found beside it,
// with `variable` set so that its main runs the check. Empty when the check passed, else what
// went wrong with the copy's output.
inline QString runCopyWithoutModules(const QString &variable)
{
    QTemporaryDir alone;
    const QString copy = alone.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
        return QStringLiteral("no copy in %1").arg(alone.path());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(copy, {});
    if (!child.waitForFinished(120000))
        return QStringLiteral("the copy did not finish");
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("the copy failed (%1):\n%2").arg(child.exitCode()).arg(output);
    return {};
}
