/*
 * Builds the path field, the separator lines, the progress bar and the common layout of the
 * archive dialogs. The field keeps the full path in m_path, while the label shows a shortened
 * copy; updateText recomputes that copy after setPath and after a resize of the label, so the
 * width never alters the stored path. buildArchiveDialog only creates and arranges the widgets.
 * Their texts, signal handlers and target path are left to the dialog that receives the returned
 * pointers, and the widgets belong to that dialog through Qt parenting.
 */
#include "shell/ui/backuppathfield.h"

#include "controls/core/plaintooltip.h"
#include "controls/designlayout.h"
#include "controls/dialogbutton.h"
#include "controls/plainlabel.h"
#include "shell/ui/help.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor kFrameColor(55, 155, 205);
}

QString shortenPath(const QString &path, const QFontMetrics &metrics, int width)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (metrics.horizontalAdvance(shown) <= width)
        return shown;
    const QChar sep = QDir::separator();
    // A path starting with a separator yields an empty first part: "/a/b/x.cab" splits into "",
    // "a", "b" and "x.cab". Joining the parts again therefore restores the leading separator.
    QStringList parts = shown.split(sep);
    if (parts.size() > 2) {
        // Keep the root (and the first folder while it fits), drop folders after it.
        const QString head = parts.first();
        const QString name = parts.last();
        QStringList middle = parts.mid(1, parts.size() - 2);
        // Each pass drops one more folder from the left, so the first text that fits keeps as many
        // of the trailing folders as possible. The last pass runs with no folders left and tries
        // just the head, the dots and the name.
        while (!middle.isEmpty()) {
            middle.removeFirst();
            QStringList candidate{head, QStringLiteral("...")};
            candidate += middle;
            candidate += name;
            const QString text = candidate.join(sep);
            if (metrics.horizontalAdvance(text) <= width)
                return text;
        }
        return metrics.elidedText(QStringList{head, QStringLiteral("..."), name}.join(sep), Qt::ElideRight, width);
    }
    // With two parts or fewer there is no folder to drop, as in "/x.cab", so only the end can be
    // cut.
    return metrics.elidedText(shown, Qt::ElideRight, width);
}

BackupPathField::BackupPathField(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("pathField"));
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *field = new QFrame(this);
    field->setObjectName(QStringLiteral("pathBox"));
    // The #pathBox selector limits the border to this frame. QLabel is itself a QFrame, so a
    // looser rule would also frame the label inside.
    field->setStyleSheet(QStringLiteral("#pathBox { background: white; border: 1px solid rgb(%1,%2,%3); }")
                             .arg(kFrameColor.red())
                             .arg(kFrameColor.green())
                             .arg(kFrameColor.blue()));
    field->setMinimumHeight(22);
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(4, 0, 4, 0);
    m_label = plainLabel(new QLabel(field));
    // Ignored keeps the text's width out of the layout. Otherwise a long path would push the
    // window wider, and setting the text during a resize could trigger another resize.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_label->installEventFilter(this);
    fieldLayout->addWidget(m_label);
    layout->addWidget(field, 1);

    m_browse = new QToolButton(this);
    m_browse->setAutoRaise(true);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setIconSize(QSize(20, 20));
    // The button is reached with Tab, but a mouse click does not move the focus to it.
    m_browse->setFocusPolicy(Qt::TabFocus);
    setHandCursor(m_browse);
    layout->addWidget(m_browse);
    connect(m_browse, &QToolButton::clicked, this, &BackupPathField::browseClicked);
}

void BackupPathField::setPath(const QString &path)
{
    m_path = path;
    updateText();
}

QString BackupPathField::shownText() const { return m_label->text(); }

void BackupPathField::setBrowseHint(const QString &hint)
{
    m_browse->setToolTip(plainToolTip(hint));
    // The button shows only an icon, so screen readers need the hint as its name.
    m_browse->setAccessibleName(hint);
}

bool BackupPathField::eventFilter(QObject *watched, QEvent *event)
{
    // The text follows the label's own width, known only once the layout has placed it.
    if (watched == m_label && event->type() == QEvent::Resize)
        updateText();
    // The resize is only observed here; passing it on lets the label handle it as usual.
    return QFrame::eventFilter(watched, event);
}

void BackupPathField::updateText()
{
    // The floor of 40 pixels applies when the label is squeezed: a width of 10 is treated as 40,
    // while 300 stays 300.
    const int width = qMax(40, m_label->width());
    // An empty path must give an empty label, because BackupWindow::runBackup tests shownText to
    // see whether a target is set.
    m_label->setText(m_path.isEmpty() ? QString() : shortenPath(m_path, m_label->fontMetrics(), width));
    m_label->setToolTip(plainToolTip(QDir::toNativeSeparators(m_path)));
}

QFrame *separatorLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgb(%1,%2,%3);")
                            .arg(kFrameColor.red())
                            .arg(kFrameColor.green())
                            .arg(kFrameColor.blue()));
    return line;
}

QProgressBar *stepProgressBar(QWidget *parent)
{
    auto *progress = new QProgressBar(parent);
    progress->setTextVisible(false);
    progress->setFixedHeight(16);
    progress->setRange(0, 2);
    progress->setValue(0);
    return progress;
}

ArchiveDialogControls buildArchiveDialog(QDialog *dialog)
{
    ArchiveDialogControls c;
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    c.text = plainLabel(new QLabel(dialog));
    c.text->setWordWrap(true);
    layout->addWidget(c.text);
    layout->addWidget(separatorLine(dialog));
    c.fileLabel = plainLabel(new QLabel(dialog));
    layout->addWidget(c.fileLabel);
    c.path = new BackupPathField(dialog);
    layout->addWidget(c.path);
    c.progressLabel = plainLabel(new QLabel(dialog));
    layout->addWidget(c.progressLabel);
    c.progress = stepProgressBar(dialog);
    layout->addWidget(c.progress);
    layout->addWidget(separatorLine(dialog));
    // Created without a parent; addLayout below hands it to the dialog's layout.
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    c.ok = new DialogButton(dialog);
    c.ok->setObjectName(QStringLiteral("okButton"));
    c.ok->setDefault(true);
    c.cancel = new DialogButton(dialog);
    c.cancel->setObjectName(QStringLiteral("cancelButton"));
    c.cancel->setCancel(true);
    buttons->addWidget(c.ok);
    buttons->addWidget(c.cancel);
    layout->addLayout(buttons);
    keepDesignSize(dialog, QSize(400, 236));
    return c;
}
