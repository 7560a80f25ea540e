#pragma once

class QLabel;

// Makes a label show its text as plain text and returns it. Every label that shows a translated
// or user text goes through here: a language file or a record must never be read as markup (an
// image naming a device would block the window). Only labels that a window shows as a link keep
// rich text, and those build their own markup from escaped text.
QLabel *plainLabel(QLabel *label);
