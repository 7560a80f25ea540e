#pragma once

#include <QFrame>
#include <QString>

class DialogButton;
class QDialog;
class QLabel;
class QProgressBar;
class QToolButton;

// A path shortened to its width the way file paths are shortened on screen: leading folders give
// way to "..." first ("/home/.../Export/ambrell03-05-2027.cab"); a name that still does not fit
// is cut at its end.
QString shortenPath(const QString &path, const QFontMetrics &metrics, int width);

// The target or source path of Backup and Restore: the path on a white field framed in
// RGB(55,155,205), and the browse picture button beside it.
class BackupPathField : public QFrame
{
    Q_OBJECT
public:
    explicit BackupPathField(QWidget *parent = nullptr);

    void setPath(const QString &path);
    QString path() const { return m_path; }
    // The shortened text on the field (empty when no path is set).
    QString shownText() const;
    void setBrowseHint(const QString &hint);
    QToolButton *browseButton() const { return m_browse; }

signals:
    void browseClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateText();

    QString m_path;
    QLabel *m_label;
    QToolButton *m_browse;
};

// A one-pixel separator line in the windows' frame colour.
QFrame *separatorLine(QWidget *parent);

// A progress bar over the steps of a backup or restore (compact, then pack or unpack).
QProgressBar *stepProgressBar(QWidget *parent);

// The controls Backup and Restore share, in the same layout: the window's text, the file label
// and path field, the progress label and bar, and OK (default) and Cancel.
struct ArchiveDialogControls
{
    QLabel *text = nullptr;
    QLabel *fileLabel = nullptr;
    BackupPathField *path = nullptr;
    QLabel *progressLabel = nullptr;
    QProgressBar *progress = nullptr;
    DialogButton *ok = nullptr;
    DialogButton *cancel = nullptr;
};
ArchiveDialogControls buildArchiveDialog(QDialog *dialog);
