#include "platform/ImageResampler.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace korvel {
namespace {

QImage Filled(QSize size, QRgb colour, QImage::Format format = QImage::Format_ARGB32)
{
    QImage image(size, format);
    image.fill(QColor::fromRgba(colour));
    return image;
}

std::string Describe(QRgb pixel)
{
    return "(" + std::to_string(qAlpha(pixel)) + ", " + std::to_string(qRed(pixel)) + ", "
        + std::to_string(qGreen(pixel)) + ", " + std::to_string(qBlue(pixel)) + ")";
}

TEST(ImageResamplerTest, AConstantImageStaysConstantInEveryChannel)
{
    struct Case {
        const char* name;
        QSize from, to;
        QRgb colour;
        QImage::Format format;
    };
    const Case cases[] = {
        {"artwork halved", {1320, 400}, {660, 200}, qRgba(0, 145, 204, 255), QImage::Format_ARGB32},
        {"artwork at 144 dpi", {1320, 400}, {990, 300}, qRgba(219, 227, 226, 255), QImage::Format_ARGB32},
        {"half transparent", {7, 5}, {3, 2}, qRgba(200, 100, 50, 128), QImage::Format_ARGB32},
        {"byte-ordered format", {9, 9}, {4, 5}, qRgba(10, 20, 30, 40), QImage::Format_RGBA8888},
        {"enlarged", {4, 4}, {9, 7}, qRgba(255, 255, 255, 77), QImage::Format_ARGB32},
        {"from one pixel", {1, 1}, {5, 3}, qRgba(1, 2, 3, 4), QImage::Format_ARGB32},
        {"to one pixel", {31, 17}, {1, 1}, qRgba(250, 0, 125, 255), QImage::Format_ARGB32},
        {"fully transparent", {8, 8}, {3, 3}, qRgba(0, 0, 0, 0), QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        const QImage source = Filled(c.from, c.colour, c.format);
        const QRgb expected = source.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(0, 0);
        const QImage result = ResampleLanczos3(source, c.to);
        ASSERT_EQ(result.size(), c.to) << c.name;
        int wrong = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x)
                wrong += result.pixel(x, y) != expected;
        EXPECT_EQ(wrong, 0) << c.name << ": first pixel " << Describe(result.pixel(0, 0)) << ", expected "
                            << Describe(expected);
    }
}

// One bright line across a plain background, 12 pixels along the pattern, halved to 6.
// Halving widens the kernel twice, so destination pixel i is centred on source position
// 2i + 0.5 and takes the twelve source pixels within 6 of it; the line at source 6 lies
// at distance d = 5.5, 3.5, 1.5, -0.5, -2.5, -4.5 from destination pixels 0 to 5 and
// gets the weight L(d / 2) / S, with L(x) = sinc(x) sinc(x / 3):
//   L(0.25) = 0.890067, L(0.75) = 0.270190, L(1.25) = -0.132871,
//   L(1.75) = -0.067791, L(2.25) = 0.030021, L(2.75) = 0.007356,
//   S = 2 (sum of the six) = 1.993943;
// so the weights are 0.003689, -0.033999, 0.135505, 0.446385, -0.066637, 0.015056.
// The edges repeat the background, so every pixel keeps all twelve taps.
TEST(ImageResamplerTest, HalvingALineGivesTheHandComputedLanczosWeights)
{
    struct Case {
        const char* name;
        QRgb background, line;
        std::array<QRgb, 6> expected;
    };
    const Case cases[] = {
        // red 100 + 155 w, green 200 - 200 w, blue stays 100
        {"mid grey", qRgb(100, 200, 100), qRgb(255, 0, 100),
         {qRgb(101, 199, 100), qRgb(95, 207, 100), qRgb(121, 173, 100), qRgb(169, 111, 100),
          qRgb(90, 213, 100), qRgb(102, 197, 100)}},
        // 255 w, and the negative lobes stop at 0 instead of wrapping round
        {"white on black", qRgb(0, 0, 0), qRgb(255, 255, 255),
         {qRgb(1, 1, 1), qRgb(0, 0, 0), qRgb(35, 35, 35), qRgb(114, 114, 114), qRgb(0, 0, 0),
          qRgb(4, 4, 4)}},
    };
    for (const Case& c : cases) {
        for (bool vertical : {false, true}) {
            // The line runs across the other axis, which is halved as well (4 to 2).
            QImage source = Filled(vertical ? QSize(4, 12) : QSize(12, 4), c.background);
            for (int across = 0; across < 4; ++across)
                source.setPixel(vertical ? across : 6, vertical ? 6 : across, c.line);
            const QImage result = ResampleLanczos3(source, vertical ? QSize(2, 6) : QSize(6, 2));
            for (int i = 0; i < 6; ++i) {
                for (int across = 0; across < 2; ++across) {
                    const QRgb pixel = vertical ? result.pixel(across, i) : result.pixel(i, across);
                    EXPECT_EQ(Describe(pixel), Describe(c.expected[i]))
                        << c.name << (vertical ? ", vertical" : ", horizontal") << ", pixel " << i;
                }
            }
        }
    }
}

TEST(ImageResamplerTest, TransparentPixelsLendNoColour)
{
    // Left half transparent but with red colour bits, right half opaque blue.
    QImage source = Filled({12, 3}, qRgba(255, 0, 0, 0));
    for (int y = 0; y < 3; ++y)
        for (int x = 6; x < 12; ++x)
            source.setPixel(x, y, qRgba(0, 0, 255, 255));

    const QImage result = ResampleLanczos3(source, {6, 2});
    for (int y = 0; y < result.height(); ++y) {
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = result.pixel(x, y);
            EXPECT_EQ(qRed(pixel), 0) << "pixel " << x << " " << Describe(pixel);
            EXPECT_EQ(qGreen(pixel), 0) << "pixel " << x << " " << Describe(pixel);
            EXPECT_LE(qBlue(pixel), qAlpha(pixel)) << "pixel " << x << " " << Describe(pixel);
        }
    }
    // The outermost pixels see the other half only through their farthest tap, with
    // the weight 0.003689 of the line test above: alpha 255 · 0.003689 rounds to 1.
    EXPECT_EQ(qAlpha(result.pixel(0, 0)), 1);
    EXPECT_EQ(qAlpha(result.pixel(5, 0)), 254);
}

TEST(ImageResamplerTest, AnImageThatAlreadyFitsIsReturnedUntouched)
{
    const QImage source = Filled({660, 200}, qRgba(1, 2, 3, 4));
    const QImage result = ResampleLanczos3(source, {660, 200});
    EXPECT_EQ(result.constBits(), source.constBits());
    EXPECT_EQ(result.format(), QImage::Format_ARGB32);
}

TEST(ImageResamplerTest, NothingToResampleGivesANullImage)
{
    EXPECT_TRUE(ResampleLanczos3(QImage(), {10, 10}).isNull());
    EXPECT_TRUE(ResampleLanczos3(Filled({4, 4}, 0), {0, 10}).isNull());
    EXPECT_TRUE(ResampleLanczos3(Filled({4, 4}, 0), {10, -1}).isNull());
}

}  // namespace
}  // namespace korvel
