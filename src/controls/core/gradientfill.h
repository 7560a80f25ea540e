#pragma once

#include <QColor>
#include <QList>
#include <QRect>

class QPainter;

// Two-colour gradients drawn as a few solid bands, the face of the dialog and tab buttons.
//
// Directions: 0 from `from` at the top to `to` at the bottom, 1 the reverse; 2 from `from` at
// the left to `to` at the right, 3 the reverse. The rectangle is given by its edges, right and
// bottom exclusive.
struct GradientBand
{
    QRect rect;
    QColor color;
    friend bool operator==(const GradientBand &, const GradientBand &) = default;
};

// The solid rectangles that make up the gradient, in painting order: the bands, then the strip
// of the remaining pixels at the far edge in the end colour.
QList<GradientBand> gradientBands(QColor from, QColor to, int left, int top, int right, int bottom,
                                  int direction, int colorCount);

void gradientFill(QPainter &painter, QColor from, QColor to, int left, int top, int right, int bottom,
                  int direction, int colorCount);

// Multiplies and divides, rounding to the nearest integer with halves away from zero.
int mulDivRounded(int a, int b, int c);
