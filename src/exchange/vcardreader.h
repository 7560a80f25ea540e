#pragma once

#include "addressbook/contactrecord.h"

#include <QByteArray>
#include <QDate>
#include <QList>

class Options;

// The most field rows a card may give; a card with more is refused.
inline constexpr int MaxCardFieldRows = 500;

// The cards of a vCard file, each one VCARD block, in file order, each made from
// `ContactRecord::cardRecord(options, today)`. Empty when the file is refused: no frame lines
// "BEGIN:VCARD" ... "END:VCARD", too large, or a card with too many field rows. The description
// holds the notes as plain UTF-8 text, one line a paragraph.
QList<ContactRecord> readVCards(const QByteArray &bytes, const Options *options, QDate today);
