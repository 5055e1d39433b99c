#pragma once

#include "KorvelMainFixture.h"

#include "platform/SettingsStore.h"
#include "settings/Registry.h"
#include "settings/StoredValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

namespace korvel::test {

// The real main window started as the program starts it: with a command line, its own
// settings file in a fresh temporary folder, shown, and activated by itself.
class KorvelMainStartupTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settingsFolder.isValid());
        m_previousSettingsFile = UserSettingsStore().filePath();
        SetUserSettingsFilePath(SettingsFile());
        KorvelMainTest::SetUp();
    }

    void TearDown() override
    {
        KorvelMainTest::TearDown();
        SetUserSettingsFilePath(m_previousSettingsFile);
    }

    QString SettingsFile() const { return m_settingsFolder.path() + QStringLiteral("/Tindel/Korvel.conf"); }

    void WriteSettingsFile(const QByteArray& bytes) const
    {
        QDir().mkpath(m_settingsFolder.path() + QStringLiteral("/Tindel"));
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static void Store(StoredValue value, std::int32_t number)
    {
        ASSERT_TRUE(WriteRegInteger(value.keyPath, value.name, number)) << value.name;
    }

    // What the file holds, without a default standing in for a missing value.
    static std::optional<std::int32_t> Stored(StoredValue value)
    {
        return UserSettingsStore().readInteger(value.keyPath, value.name);
    }

    // Shows the window the way the program does and waits until it has the focus,
    // which it asks for itself.
    void Start(std::vector<std::string> arguments = {})
    {
        window->SetCommandLineArguments(std::move(arguments));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Closes the window as the user would, and starts a new one: the next run.
    void Restart(std::vector<std::string> arguments = {})
    {
        window->close();
        window = std::make_unique<TfrmKorvelMain>();
        Start(std::move(arguments));
    }

    std::vector<std::string> SelectedNames() const
    {
        std::vector<std::string> names;
        for (int row : window->SelectedRowIndexes())
            names.push_back(window->ListModel().Row(row).name);
        return names;
    }

    int TreeWidth() const { return Find<QTreeView>("XTree")->width(); }

    std::vector<int> ColumnWidths() const
    {
        std::vector<int> widths;
        for (int column = 0; column < 4; ++column)
            widths.push_back(List()->header()->sectionSize(column));
        return widths;
    }

private:
    QTemporaryDir m_settingsFolder;
    QString m_previousSettingsFile;
};

}  // namespace korvel::test
