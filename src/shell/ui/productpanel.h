#pragma once

#include <QImage>
#include <QWidget>

class LinkLabel;
class QLabel;
class Shell;
struct MakerAddresses;

// The upper part shared by the splash and About windows: the product artwork, the version and
// the maker's mail and web links, on white inside a frame of `frameWidth` pixels. Its texts are
// the same in every language.
class ProductPanel : public QWidget
{
    Q_OBJECT

public:
    ProductPanel(Shell &shell, const MakerAddresses &addresses, bool recolorLinks, int frameWidth,
                 QWidget *parent = nullptr);

    LinkLabel *mailLink() const { return m_mail; }
    LinkLabel *webLink() const { return m_web; }
    QLabel *versionLabel() const { return m_version; }

    static QColor frameColor() { return {55, 155, 205}; }
    // Paints the artwork from the pixels kept in `file` where they fit (ArtworkCache); where they
    // do not, the file is written again `refreshDelayMs` after the first paint.
    void setArtworkCache(const QString &file, int refreshDelayMs);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void loadArtwork(QSize size);

    int m_frame;
    QString m_artworkFile;
    int m_refreshDelayMs = 0;
    QImage m_artwork;
    QSize m_artworkTried;
    QLabel *m_version;
    QLabel *m_mailCaption;
    QLabel *m_webCaption;
    LinkLabel *m_mail;
    LinkLabel *m_web;
};
