// How long the information window's first showing spends on the artwork: the Lanczos-3
// resampling of the 1320 × 400 banner to the picture's size at common scale factors.
#include "platform/ImageResampler.h"

#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

QImage Artwork()
{
    QImage image(QStringLiteral(":/info/banner.png"));
    if (image.isNull()) {
        // Without the compiled-in artwork, a pattern of the same size and format.
        image = QImage(1320, 400, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgba(x % 256, y % 256, (x ^ y) % 256, (x + y) % 256));
    }
    return image;
}

void BM_ResampleArtwork(benchmark::State& state)
{
    const QImage artwork = Artwork();
    const QSize target(int(660 * state.range(0) / 100), int(200 * state.range(0) / 100));
    for (auto _ : state) {
        QImage result = korvel::ResampleLanczos3(artwork, target);
        benchmark::DoNotOptimize(result.constBits());
    }
    state.SetLabel(std::to_string(target.width()) + "x" + std::to_string(target.height()));
    state.SetItemsProcessed(state.iterations() * artwork.width() * artwork.height());
}
// Scale factors in percent: 96, 120, 144 and 288 DPI.
BENCHMARK(BM_ResampleArtwork)->Arg(100)->Arg(125)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
