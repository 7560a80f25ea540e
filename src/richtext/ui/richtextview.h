#pragma once

#include <QTextEdit>

// One view of an editor's document. Tab types a tab and Enter starts a paragraph; Shift+Tab and
// Ctrl+Tab ask to leave the view. Copy gives the stored form, HTML and text (and the picture when
// one picture is selected); paste takes the stored form, a picture, HTML or text, in that order.
class RichTextView : public QTextEdit
{
    Q_OBJECT

public:
    explicit RichTextView(QWidget *parent = nullptr);

    // Takes a document shared with other views: the view shown last lays it out for its width.
    void shareDocument(QTextDocument *document);

    // Runs a paste of the data the way Ctrl+V does; for tests and the Paste command.
    void pasteData(const QMimeData *data);

signals:
    void tabPrevRequested();
    void tabNextRequested();
    void focusEntered();
    void focusLeft();
    // A pasted picture was above the stored form's limits and was left out.
    void pictureRefused();

protected:
    bool event(QEvent *e) override;
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void followDocument(bool follow);
};
