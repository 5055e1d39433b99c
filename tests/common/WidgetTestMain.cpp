#include "platform/SettingsStore.h"
#include "window/GermanTranslations.h"

#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Qt's offscreen platform has one screen of 800 × 600 unless told otherwise, smaller
// than the window's design size; the tests see the screen of a usual desktop instead.
constexpr const char* OffscreenScreens = R"({
    "screens": [ { "name": "Bildschirm", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ]
})";

void UseUsualScreenOffscreen(const QTemporaryDir& folder)
{
    const QString file = folder.filePath(QStringLiteral("screens.json"));
    QFile config(file);
    if (!config.open(QIODevice::WriteOnly) || config.write(OffscreenScreens) < 0)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
}

}  // namespace

// Window tests build the real windows offscreen; test mode keeps the user's real
// settings untouched.
int main(int argc, char** argv)
{
    QTemporaryDir testFolder;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        UseUsualScreenOffscreen(testFolder);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The program shows Qt's texts in German whatever the locale; the tests see them so.
    korvel::InstallGermanQtTranslations(app);
    // The main window reads its settings when shown and writes them when closed; one
    // fresh file per run keeps the tests from seeing what an earlier run left.
    korvel::SetUserSettingsFilePath(testFolder.path() + QStringLiteral("/Tindel/Korvel.conf"));
    // Every window looks for the journals of runs cut short when it is first shown; the
    // user's own must never be among them.
    QTemporaryDir stateFolder;
    qputenv("XDG_STATE_HOME", stateFolder.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
