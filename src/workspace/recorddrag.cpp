/*
 * Packs a dragged record into MIME data as three parts joined by spaces, the run's token, the
 * number of the source and the row ID, and accepts it back when all three check out.
 */
#include "workspace/recorddrag.h"

#include <QMimeData>
#include <QUuid>

namespace {

const QByteArray &runToken()
{
    // Made on first use and then kept for the run. A UUID without braces holds hex digits and
    // hyphens, no space, so fromMimeData can split at spaces.
    static const QByteArray token = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    return token;
}

} // namespace

const QString RecordDrag::MimeType = QStringLiteral("application/x-ambrell-record");

RecordKind RecordDrag::kind() const
{
    switch (source) {
    case DragSource::AddressList: return RecordKind::Address;
    case DragSource::PasswordList: return RecordKind::Password;
    case DragSource::NoteList: return RecordKind::Note;
    case DragSource::DayList:
    case DragSource::TimeGrid: break;
    }
    return RecordKind::Appointment;
}

QMimeData *RecordDrag::toMimeData() const
{
    auto *data = new QMimeData;
    data->setData(MimeType, runToken() + ' ' + QByteArray::number(int(source)) + ' ' + QByteArray::number(id));
    return data;
}

std::optional<RecordDrag> RecordDrag::fromMimeData(const QMimeData *data)
{
    if (!data || !data->hasFormat(MimeType))
        return std::nullopt;
    const QList<QByteArray> parts = data->data(MimeType).split(' ');
    if (parts.size() != 3 || parts.at(0) != runToken())
        return std::nullopt;
    bool sourceOk = false;
    bool idOk = false;
    const int source = parts.at(1).toInt(&sourceOk);
    const qint64 id = parts.at(2).toLongLong(&idOk);
    // The range test relies on DayList being the first and NoteList the last enumerator.
    if (!sourceOk || source < int(DragSource::DayList) || source > int(DragSource::NoteList) || !idOk || id <= 0)
        return std::nullopt;
    return RecordDrag{DragSource(source), id};
}
