#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QRect>

class QPainter;

// Linear two-colour gradients rendered once per size and colour pair and then copied: the cells
// of a repaint mostly share a size, so a repaint renders few gradients.
class GradientCache
{
public:
    // Copies the gradient from `from` to `to` (left to right when horizontal, else top to
    // bottom) onto rect; nothing for an empty rectangle.
    void draw(QPainter &painter, const QRect &rect, QColor from, QColor to, bool horizontal);
    qsizetype size() const { return m_pixmaps.size(); }
    int renders() const { return m_renders; }

    // Sizes beyond this many are dropped all at once (a window resized many times).
    static constexpr qsizetype Limit = 256;

private:
    struct Key
    {
        int width;
        int height;
        QRgb from;
        QRgb to;
        bool horizontal;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &k, size_t seed = 0)
        {
            return qHashMulti(seed, k.width, k.height, k.from, k.to, k.horizontal);
        }
    };
    QHash<Key, QPixmap> m_pixmaps;
    int m_renders = 0;
};
