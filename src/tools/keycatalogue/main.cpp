// Builds the English language file from the key phrases of the sources: every key with
// `Translated` equal to its English text.
//   ambrell_keycatalogue --output <English.ln> [--strict] <source folder>

#include "data/datapacket.h"
#include "tools/keycatalogue/keyscanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {
// Uses the file:line: level: message layout of compilers, which editors and build tools can turn
// into a jump to the place.
void report(const ScanIssue &issue, const char *level)
{
    std::fprintf(stderr, "%s:%d: %s: %s\n", qPrintable(issue.file), issue.line, level, qPrintable(issue.message));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QString output, root;
    bool strict = false;
    // Drops the program name. Of several folder arguments the last one counts.
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--output" && i + 1 < args.size())
            output = args[++i];
        else if (args[i] == u"--strict")
            strict = true;
        else
            root = QFileInfo(args[i]).absoluteFilePath();
    }
    if (output.isEmpty() || root.isEmpty()) {
        std::fprintf(stderr, "usage: ambrell_keycatalogue --output <file> [--strict] <source folder>\n");
        return 2;
    }

    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // A directory iterator promises no order. Sorting fixes which use of a key comes first, and
    // with it the English text that buildCatalogue() keeps when two differ.
    std::sort(files.begin(), files.end());

    ScanResult result;
    bool failed = false;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            report({path, 0, file.errorString()}, "error");
            // An unreadable file does not stop the scan, so one run reports all problems; the flag
            // then prevents writing a catalogue that lacks its keys.
            failed = true;
            continue;
        }
        scanSource(file.readAll(), QFileInfo(path).absoluteFilePath(), &result);
    }
    // These warnings leave the exit code alone, even with --strict, which turns just the conflicts
    // into errors.
    for (const ScanIssue &w : result.warnings)
        report(w, "warning");
    QList<ScanIssue> conflicts;
    const QList<KeyPhrase> catalogue = buildCatalogue(result.phrases, &conflicts);
    for (const ScanIssue &c : conflicts)
        report(c, strict ? "error" : "warning");
    // Leaves before the output is touched, so an existing language file stays as it was.
    if (failed || (strict && !conflicts.isEmpty()))
        return 1;

    DataTable table({{QStringLiteral("Name"), FieldType::String, 255}, {QStringLiteral("Translated"), FieldType::String, 255}});
    for (const KeyPhrase &p : catalogue)
        table.appendRow({p.key, p.english});
    // Creates missing parent folders; if that fails, the write below fails and reports the error.
    QDir().mkpath(QFileInfo(output).absolutePath());
    QString error;
    if (!writeDataPacketFile(output, table, &error)) {
        std::fprintf(stderr, "%s: error: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
