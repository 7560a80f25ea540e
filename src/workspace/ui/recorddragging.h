#pragma once

#include "workspace/recorddrag.h"

class QWidget;

// Drags a record from a list or the time grid until it is dropped or the drag ends. An
// appointment is moved, any other record linked.
void startRecordDrag(QWidget *source, const RecordDrag &drag);
