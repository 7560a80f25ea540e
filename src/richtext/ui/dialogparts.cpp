#include "richtext/ui/dialogparts.h"

#include "controls/plainlabel.h"
#include "richtext/ui/editorpictures.h"

#include <QLabel>

QLabel *dialogPicture(int menuPicture, QWidget *parent)
{
    auto *label = plainLabel(new QLabel(parent));
    label->setPixmap(EditorMenuPictures::largePicture(menuPicture, 32));
    label->setFixedSize(32, 32);
    return label;
}

QWidget *blueRule(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette blue = line->palette();
    blue.setColor(QPalette::Window, QColor(55, 155, 205));
    line->setPalette(blue);
    line->setFixedHeight(1);
    return line;
}
