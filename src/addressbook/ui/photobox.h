#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class QToolButton;

// The contact's photo, drawn stretched to 79 x 93 inside a one-pixel frame; the placeholder text
// while it is empty. Over a photo a small Delete picture shows at the top-left corner.
class PhotoBox : public QWidget
{
    Q_OBJECT

public:
    explicit PhotoBox(QWidget *parent = nullptr);

    // Stored bytes: shown when they are a picture, and handed back unchanged either way.
    void setStoredBytes(const QByteArray &bytes);
    // A photo loaded here; stored as PNG.
    void setPhoto(const QImage &photo);
    void clear();
    bool isEmpty() const { return m_bytes.isEmpty(); }
    QByteArray bytes() const { return m_bytes; }
    bool showsPicture() const { return !m_shown.isNull(); }

    void setPlaceholder(const QString &text);
    void setDeleteHint(const QString &hint);
    QToolButton *deleteButton() const { return m_delete; }

signals:
    void deleteClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QByteArray m_bytes;
    QImage m_shown;
    QString m_placeholder;
    QToolButton *m_delete = nullptr;
};
