/*
 * Cuts text to at most ShownLineLength UTF-16 units, from a QString or from UTF-8 bytes, splitting
 * neither a surrogate pair nor a multi-byte sequence.
 */
#include "data/shownline.h"

QString shownLine(const QString &value)
{
    if (value.size() <= ShownLineLength)
        return value;
    qsizetype length = ShownLineLength;
    if (value.at(length - 1).isHighSurrogate())
        --length;
    return value.left(length);
}

QString shownLineOfUtf8(QByteArrayView utf8)
{
    // UTF-8 takes at most three bytes for each UTF-16 unit.
    constexpr qsizetype MostBytes = ShownLineLength * 3;
    if (utf8.size() <= MostBytes)
        return shownLine(QString::fromUtf8(utf8));
    // Trimmed by three bytes to 2997, this still gives 999 units, and the dropped four-byte
    // character's surrogate pair would not fit anyway.
    const QByteArrayView head = utf8.first(MostBytes);
    return shownLine(QString::fromUtf8(head.first(wholeUtf8Length(head))));
}

qsizetype wholeUtf8Length(QByteArrayView cut)
{
    const qsizetype end = cut.size();
    if (end == 0)
        return 0;
    qsizetype lead = end - 1;
    while (lead > 0 && lead > end - 4 && (uchar(cut.at(lead)) & 0xC0) == 0x80)
        --lead;
    const uchar first = uchar(cut.at(lead));
    // A cut ending in E2 82 has two of three needed bytes, so both go.
    const qsizetype needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return end - lead < needed ? lead : end;
}
