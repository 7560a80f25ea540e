#pragma once

#include <QIcon>

// A 15 x 15 swatch of a sticker colour in a grey frame: the rows of the Options colour list and
// of a sticker's colour menu. An index outside `NoteColors` gives an empty picture ("Custom...").
QIcon noteColorSwatch(int index);
