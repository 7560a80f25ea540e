#pragma once

#include <QObject>
#include <QString>

class Clock;
class RichTextEditor;

// The editor's Insert commands that need no other subsystem: a picture from a file (toolbar and
// menu), a horizontal line from its dialog, and the date, the time or both as text. Each inserts
// at the caret of the visible page's view; a read-only view takes nothing.
class InsertCommands : public QObject
{
    Q_OBJECT

public:
    explicit InsertCommands(RichTextEditor *editor);

    // Inserts the picture of a file as the picture command does after its file dialog; a file
    // that cannot be inserted shows "The picture <file> could not be inserted." False then.
    bool insertPictureFile(const QString &path);
    // The file dialog's filter.
    static QStringList pictureFilters();

private:
    void insertPicture();
    void insertLine();
    void insertDateTime(int kind);
    const Clock &clock() const;

    RichTextEditor *m_editor;
};
