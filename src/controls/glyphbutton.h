#pragma once

#include "controls/picturebutton.h"

#include <QPixmap>

// A 20 x 20 picture button: the pressed picture while held down, the normal one otherwise, its
// hint as tool tip and accessible name. A disabled one takes no clicks.
class GlyphButton : public PictureButton
{
    Q_OBJECT
public:
    enum class Glyph { Browse, Test, Font };
    explicit GlyphButton(Glyph glyph, QWidget *parent = nullptr);

    static QPixmap picture(Glyph glyph, bool pressed);
};
