#pragma once

#include <QImage>
#include <QSize>

namespace korvel {

// Resamples an image to exactly `size` with a Lanczos-3 filter (sinc(x) · sinc(x / 3)
// for |x| < 3), one axis after the other. When shrinking, the filter is widened by
// the scale factor so that every source pixel contributes. Pixels beyond the edges
// repeat the edge pixel. Colours are filtered premultiplied by alpha, so transparent
// pixels lend no colour to their neighbours.
//
// An image that already has the size is returned as it is (the same shared image).
// Otherwise the result is Format_ARGB32_Premultiplied. A null image or an empty size
// gives a null image.
QImage ResampleLanczos3(const QImage& source, QSize size);

}  // namespace korvel
