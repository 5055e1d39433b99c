#include "platform/ImageResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace korvel {

namespace {

constexpr double kLobes = 3.0;

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double Lanczos3(double x)
{
    return std::abs(x) < kLobes ? Sinc(x) * Sinc(x / kLobes) : 0.0;
}

// The source pixels and normalised weights that make one destination pixel.
struct Contribution {
    int first = 0;               // index into AxisFilter::indices/weights
    int count = 0;
};

// All contributions along one axis, computed once and used for every row or column.
struct AxisFilter {
    std::vector<Contribution> pixels;  // one per destination pixel
    std::vector<int> indices;          // source index, already clamped to the edge
    std::vector<float> weights;
};

// Destination pixel i covers the source around (i + 0.5) · scale − 0.5; its taps are
// the source pixels within the filter's support of that centre.
AxisFilter MakeAxisFilter(int sourceLength, int destinationLength)
{
    const double scale = double(sourceLength) / destinationLength;
    const double stretch = std::max(scale, 1.0);
    const double support = kLobes * stretch;
    AxisFilter filter;
    filter.pixels.reserve(destinationLength);
    for (int i = 0; i < destinationLength; ++i) {
        const double centre = (i + 0.5) * scale - 0.5;
        const int low = int(std::floor(centre - support)) + 1;
        const int high = int(std::ceil(centre + support)) - 1;
        Contribution contribution{int(filter.weights.size()), 0};
        double sum = 0.0;
        std::vector<double> raw;
        for (int s = low; s <= high; ++s) {
            const double weight = Lanczos3((s - centre) / stretch);
            if (weight == 0.0)
                continue;
            raw.push_back(weight);
            filter.indices.push_back(std::clamp(s, 0, sourceLength - 1));
            sum += weight;
        }
        for (double weight : raw)
            filter.weights.push_back(float(weight / sum));
        contribution.count = int(raw.size());
        filter.pixels.push_back(contribution);
    }
    return filter;
}

// Premultiplied channels as floats, four per pixel: alpha, red, green, blue.
using Plane = std::vector<float>;

Plane ToPlane(const QImage& image)
{
    const int width = image.width();
    Plane plane(std::size_t(width) * image.height() * 4);
    float* out = plane.data();
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            *out++ = float(qAlpha(pixel));
            *out++ = float(qRed(pixel));
            *out++ = float(qGreen(pixel));
            *out++ = float(qBlue(pixel));
        }
    }
    return plane;
}

// Filters `lines` lines of `length` pixels each; `step` is the distance between two
// neighbouring pixels of a line and `lineStep` between two lines, both in pixels.
struct Layout {
    int lines;
    int lineStep;
    int step;
};

void FilterAxis(const Plane& in, Layout inLayout, Plane& out, Layout outLayout, const AxisFilter& filter)
{
    for (int line = 0; line < inLayout.lines; ++line) {
        const float* source = in.data() + std::size_t(line) * inLayout.lineStep * 4;
        float* target = out.data() + std::size_t(line) * outLayout.lineStep * 4;
        for (std::size_t i = 0; i < filter.pixels.size(); ++i) {
            const Contribution& c = filter.pixels[i];
            float sum[4] = {0, 0, 0, 0};
            for (int k = c.first; k < c.first + c.count; ++k) {
                const float* pixel = source + std::size_t(filter.indices[k]) * inLayout.step * 4;
                const float weight = filter.weights[k];
                for (int channel = 0; channel < 4; ++channel)
                    sum[channel] += pixel[channel] * weight;
            }
            float* pixel = target + i * outLayout.step * 4;
            std::copy(sum, sum + 4, pixel);
        }
    }
}

int ToByte(float value, int maximum)
{
    return std::clamp(int(std::lround(value)), 0, maximum);
}

// Ringing of the filter can overshoot; a premultiplied colour never exceeds its alpha.
QImage FromPlane(const Plane& plane, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const float* in = plane.data();
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x, in += 4) {
            const int alpha = ToByte(in[0], 255);
            line[x] = qRgba(ToByte(in[1], alpha), ToByte(in[2], alpha), ToByte(in[3], alpha), alpha);
        }
    }
    return image;
}

}  // namespace

QImage ResampleLanczos3(const QImage& source, QSize size)
{
    if (source.isNull() || size.isEmpty())
        return {};
    if (source.size() == size)
        return source;
    const QImage premultiplied = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sourceWidth = source.width();
    const int sourceHeight = source.height();
    const int width = size.width();
    const int height = size.height();

    // Rows first: each source row becomes a row of the new width.
    Plane rows(std::size_t(width) * sourceHeight * 4);
    FilterAxis(ToPlane(premultiplied), {sourceHeight, sourceWidth, 1}, rows, {sourceHeight, width, 1},
               MakeAxisFilter(sourceWidth, width));
    // Then columns: each column of that result becomes a column of the new height.
    Plane columns(std::size_t(width) * height * 4);
    FilterAxis(rows, {width, 1, width}, columns, {width, 1, width}, MakeAxisFilter(sourceHeight, height));
    return FromPlane(columns, size);
}

}  // namespace korvel
