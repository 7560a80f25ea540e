#pragma once

#include "addressbook/contactrecord.h"
#include "exchange/propertylines.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QStringList>

class Options;

// The most field rows a card may give; a card with more is not read.
inline constexpr int MaxCardFieldRows = 500;

// What a vCard file gave.
struct VCardFile
{
    QList<ContactRecord> cards;   // the cards read, in file order
    int notRead = 0;              // cards counted but not read: beyond the limit, or too many rows
    EntryFileRefusal refusal = EntryFileRefusal::None; // why no card was read
    int birthdaysWithoutYear = 0; // of the cards read: a birthday without its year, left out
    int valuesNotDecoded = 0;     // of the cards read: base64 values that do not decode, left out
    QStringList valuesNotRead;    // of the cards read: names of other values that do not read, left out
    QStringList valuesCut;        // of the cards read: values longer than the editor holds, cut, by name
};

// The cards of a vCard file, each one VCARD block, in file order, each made from
// `ContactRecord::cardRecord(options, today)`, up to `limit` cards (negative: all); the cards after
// those are only counted. Nothing is read from a file that is too large or has no frame lines
// "BEGIN:VCARD" ... "END:VCARD". The description holds the notes as plain UTF-8 text, one line a
// paragraph.
VCardFile readVCardFile(const QByteArray &bytes, const Options *options, QDate today, int limit = -1);
// Every card of the file; empty when it is refused.
QList<ContactRecord> readVCards(const QByteArray &bytes, const Options *options, QDate today);
