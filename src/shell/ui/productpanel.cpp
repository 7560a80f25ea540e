/*
 * Draws a branded panel: artwork on top, then a version line, a rule and two link rows. Child
 * labels are placed by hand in resizeEvent, while paintEvent draws the background, artwork, rule
 * and frame, so both work from the same frame width and artwork height. The artwork comes from a
 * cached image loaded lazily at the first paint; without one it is drawn directly and a cache
 * refresh is scheduled.
 */
#include "shell/ui/productpanel.h"

#include "controls/plainlabel.h"
#include "shell/makeraddresses.h"
#include "shell/settingsstore.h"
#include "shell/ui/artworkcache.h"
#include "shell/ui/linklabel.h"
#include "shell/ui/shellartwork.h"

#include <QLabel>
#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {
// Shared by resizeEvent and paintEvent; changing it moves the labels and the rule together.
constexpr int ArtworkHeight = 112;

void colour(QLabel *label, const QColor &color)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}
} // namespace

ProductPanel::ProductPanel(Shell &shell, const MakerAddresses &addresses, bool recolorLinks, int frameWidth,
                           QWidget *parent)
    : QWidget(parent), m_frame(frameWidth)
{
    // The product's name, version and the maker's addresses read the same in every language.
    m_version = plainLabel(new QLabel(QStringLiteral("Version ") + SettingsStore::programVersion(), this));
    m_version->setObjectName(QStringLiteral("versionLabel"));
    m_version->setFont(ShellArtwork::arial(10, true));
    colour(m_version, QColor(109, 146, 182));
    m_mailCaption = plainLabel(new QLabel(QStringLiteral("e-mail:"), this));
    m_webCaption = plainLabel(new QLabel(QStringLiteral("web:"), this));
    for (QLabel *caption : {m_mailCaption, m_webCaption}) {
        caption->setFont(ShellArtwork::arial(8, true));
        colour(caption, LinkLabel::normalColor());
    }
    m_mail = new LinkLabel(this);
    m_mail->setObjectName(QStringLiteral("mailLink"));
    m_mail->setMailAddress(shell, addresses.supportMail);
    m_web = new LinkLabel(this);
    m_web->setObjectName(QStringLiteral("webLink"));
    m_web->setWebAddress(shell, addresses.webSite);
    for (LinkLabel *link : {m_mail, m_web}) {
        link->setFont(ShellArtwork::arial(8, true));
        link->setRecolorsOnHover(recolorLinks);
    }
}

void ProductPanel::resizeEvent(QResizeEvent *)
{
    const int top = m_frame + ArtworkHeight;
    // The label ends 24 pixels below the artwork; paintEvent's rule takes pixels 27 and 28, and
    // the links start at 36.
    m_version->setGeometry(14, top + 6, width() - 28, 18);
    const int rowHeight = 16;
    const int first = top + 36;
    m_mailCaption->setGeometry(14, first, 46, rowHeight);
    m_webCaption->setGeometry(14, first + rowHeight + 2, 46, rowHeight);
    // Room right of the caption column, less the frame and a gap of 4: a width of 400 with a frame
    // of 2 leaves 332. Each link takes its size hint if that is smaller.
    const int linkWidth = width() - 62 - m_frame - 4;
    m_mail->setGeometry(62, first, qMin(linkWidth, m_mail->sizeHint().width()), rowHeight);
    m_web->setGeometry(62, first + rowHeight + 2, qMin(linkWidth, m_web->sizeHint().width()), rowHeight);
}

// Forgetting the old image and tried size makes the next paint look in the new file.
void ProductPanel::setArtworkCache(const QString &file, int refreshDelayMs)
{
    m_artworkFile = file;
    m_refreshDelayMs = refreshDelayMs;
    m_artwork = QImage();
    m_artworkTried = QSize();
}

void ProductPanel::loadArtwork(QSize size)
{
    const qreal ratio = devicePixelRatioF();
    // Compared in device pixels: 300 x 112 at ratio 1.5 is 450 x 168. A size is tried once even if
    // it fails, so repaints neither reread the file nor queue more refreshes.
    if (m_artworkFile.isEmpty() || size * ratio == m_artworkTried)
        return;
    m_artworkTried = size * ratio;
    m_artwork = ArtworkCache::load(m_artworkFile, size, ratio);
    // A missing or outdated file is written for the next start once this one has settled.
    if (m_artwork.isNull())
        QTimer::singleShot(m_refreshDelayMs, qApp, [file = m_artworkFile, size, ratio] { ArtworkCache::refresh(file, size, ratio); });
}

void ProductPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QRect inner = rect().adjusted(m_frame, m_frame, -m_frame, -m_frame);
    const QRect artwork(inner.left(), inner.top(), inner.width(), ArtworkHeight);
    // Has to come before the null test, since it may replace or clear the image.
    loadArtwork(artwork.size());
    if (!m_artwork.isNull())
        p.drawImage(artwork.topLeft(), m_artwork);
    else
        ShellArtwork::paintProduct(p, artwork);
    // The rule under the version.
    p.fillRect(QRect(12, m_frame + ArtworkHeight + 27, width() - 24, 2), QColor(215, 228, 245));
    // Four filled bars without a pen. QRect's bottom and right are inclusive, hence the + 1: with
    // height 300 and frame 2, bottom is 299 and the bar starts at 298.
    if (m_frame > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(frameColor());
        const QRect r = rect();
        p.drawRect(QRect(r.left(), r.top(), r.width(), m_frame));
        p.drawRect(QRect(r.left(), r.bottom() - m_frame + 1, r.width(), m_frame));
        p.drawRect(QRect(r.left(), r.top(), m_frame, r.height()));
        p.drawRect(QRect(r.right() - m_frame + 1, r.top(), m_frame, r.height()));
    }
}
