/*
 * Provides an editor and a sticker built on the shell's own widget bases, with fixed record data
 * and a count of translateTexts() calls. The editor can hold up its closing with a question, so
 * that tests can follow both outcomes.
 */
#pragma once

#include "shell/ui/messagebox.h"
#include "shell/ui/recordwidget.h"

#include <QCloseEvent>
#include <QWidget>

// A record editor of the tests. While `dirty`, its close asks "Save changes?" as every editor
// does, and Cancel keeps it open.
class FakeEditor : public RecordWidget<QWidget>
{
public:
    explicit FakeEditor(RecordKind kind = RecordKind::Appointment, qint64 id = 0) : m_kind(kind), m_id(id) {}

    RecordKind recordKind() const override { return m_kind; }
    qint64 recordId() const override { return m_id; }
    void translateTexts() override { ++translations; }

    bool dirty = true;
    int translations = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (!dirty) {
            event->accept();
            return;
        }
        const auto answer = askQuestion(this, QStringLiteral("Record was modified. Save changes?"),
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // Yes and No both let the window close; nothing is saved and `dirty` stays as it was, so a
        // later close asks again.
        if (answer == QMessageBox::Cancel)
            event->ignore();
        else
            event->accept();
    }

private:
    RecordKind m_kind;
    qint64 m_id;
};

class FakeSticker : public StickerWidget<QWidget>
{
public:
    RecordKind recordKind() const override { return RecordKind::Note; }
    // Fixed, so all fake stickers stand for the same record.
    qint64 recordId() const override { return 1; }
    void translateTexts() override { ++translations; }

    int translations = 0;
};
