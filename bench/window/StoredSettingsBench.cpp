// What closing and starting cost in the settings store: the seventeen writes of the
// shutdown (each one a complete, synced rewrite of the file) and the seventeen reads
// of the start, against a file in a temporary folder.
#include "platform/SettingsStore.h"
#include "settings/StoredValues.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class TemporarySettingsFile {
public:
    TemporarySettingsFile() { korvel::SetUserSettingsFilePath(m_folder.path() + QStringLiteral("/Korvel.conf")); }
    ~TemporarySettingsFile() { korvel::SetUserSettingsFilePath(QString()); }

private:
    QTemporaryDir m_folder;
};

void BM_WriteAllFifteenValues(benchmark::State& state)
{
    TemporarySettingsFile file;
    korvel::StoredSettings values = korvel::DefaultStoredSettings(1920, 1080, 1000, 650);
    for (auto _ : state) {
        ++values.left;
        benchmark::DoNotOptimize(korvel::WriteStoredSettings(values));
    }
}
BENCHMARK(BM_WriteAllFifteenValues)->Unit(benchmark::kMillisecond);

void BM_ReadAllFifteenValues(benchmark::State& state)
{
    TemporarySettingsFile file;
    const korvel::StoredSettings defaults = korvel::DefaultStoredSettings(1920, 1080, 1000, 650);
    korvel::WriteStoredSettings(defaults);
    for (auto _ : state)
        benchmark::DoNotOptimize(korvel::ReadStoredSettings(defaults));
}
BENCHMARK(BM_ReadAllFifteenValues)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
