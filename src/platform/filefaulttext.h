#pragma once

#include "platform/atomicfile.h"

#include <QString>

// Why a user's file could not be written, in the user's words: "The disk is full.", "The file is
// read-only.", ... For a cause without such words, the system's (`detail`) or a general text.
QString fileFaultText(AtomicFile::Fault fault, const QString &detail = {});

// "The disk is full.": one text wherever a file or the database found no room.
QString diskFullText();
