#pragma once

class QLabel;
class QWidget;

// Small parts shared by the editor's dialogs.

// The dialog's 32 x 32 picture: one of the editor menu's pictures drawn large.
QLabel *dialogPicture(int menuPicture, QWidget *parent);
// The one-pixel blue line above a dialog's buttons.
QWidget *blueRule(QWidget *parent);
