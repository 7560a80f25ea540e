#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Finds the key phrases of the program in its sources: every call uiText("key", "English") whose
// two arguments are string literals (adjacent literals join, escapes are decoded, comments and
// other literals are skipped). The English language file is built from them. uiText's own
// declaration and definition are recognised by their parameter list, not by the file they are in.

struct KeyPhrase
{
    QString key;
    QString english;
    QString file;
    int line = 0;
};

struct ScanIssue
{
    QString file;
    int line = 0;
    QString message;
};

struct ScanResult
{
    QList<KeyPhrase> phrases;
    QList<ScanIssue> warnings; // calls that are not two literals, empty keys, damaged literals
};

void scanSource(const QByteArray &source, const QString &fileName, ScanResult *result);

// One phrase per key, sorted by key; a key used with two different English texts keeps the first
// and adds a conflict naming both places.
QList<KeyPhrase> buildCatalogue(const QList<KeyPhrase> &phrases, QList<ScanIssue> *conflicts);
