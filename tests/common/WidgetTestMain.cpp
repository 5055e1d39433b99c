#include "platform/SettingsStore.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Window tests build the real windows offscreen; test mode keeps the user's real
// settings untouched.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The main window reads its settings when shown and writes them when closed; one
    // fresh file per run keeps the tests from seeing what an earlier run left.
    QTemporaryDir settingsFolder;
    korvel::SetUserSettingsFilePath(settingsFolder.path() + QStringLiteral("/Tindel/Korvel.conf"));
    // Every window looks for the journals of runs cut short when it is first shown; the
    // user's own must never be among them.
    QTemporaryDir stateFolder;
    qputenv("XDG_STATE_HOME", stateFolder.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
