#pragma once

#include "platform/SettingsStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel {

// Points the program's settings file into a fresh temporary folder, so that a test
// never sees the user's real settings nor those of another test.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        SetUserSettingsFilePath(filePath());
    }

    void TearDown() override { SetUserSettingsFilePath(QString()); }

    QString folderPath() const { return m_folder.path() + QStringLiteral("/Tindel"); }
    QString filePath() const { return folderPath() + QStringLiteral("/Korvel.conf"); }

    void writeFile(const QByteArray& bytes) const
    {
        QDir().mkpath(folderPath());
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile() const
    {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool fileExists() const { return QFile::exists(filePath()); }

private:
    QTemporaryDir m_folder;
};

}  // namespace korvel
