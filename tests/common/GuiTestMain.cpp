#include <QGuiApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Tests of the lower folders need a GUI application object for icons, fonts and the
// MIME database, but no widgets. Test mode keeps the user's real settings untouched.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
