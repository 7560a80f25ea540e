/*
 * Runs the drag to its end before returning; Qt deletes the QDrag object itself.
 */
#include "workspace/ui/recorddragging.h"

#include <QDrag>
#include <QWidget>

void startRecordDrag(QWidget *source, const RecordDrag &drag)
{
    auto *qdrag = new QDrag(source);
    qdrag->setMimeData(drag.toMimeData());
    qdrag->exec(drag.movesAppointment() ? Qt::MoveAction : Qt::LinkAction);
}
