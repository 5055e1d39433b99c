/*
 * Opens the properties window on a real file and on a path that does not exist, and reads the
 * result from the texts of its labels.
 */
#include "window/PropertiesWindow.h"

#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace korvel::test {
namespace {

// Collects labels at any depth, so the checks depend on the texts shown and not on the layout.
QStringList LabelTexts(const QWidget& window)
{
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

TEST(PropertiesWindowTest, ShowsTheEntryReadOnly)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/bericht.txt";
    // Mode 0600 is what appears as rw------- below; a usual umask such as 022 takes nothing from
    // it.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // 3000 bytes are 2.93 KB, and the expected text begins with 2 KB: the size is cut down, not
    // rounded.
    ASSERT_EQ(::write(fd, std::string(3000, 'x').data(), 3000), 3000);
    ::close(fd);

    PropertiesWindow window(path);
    const QStringList texts = LabelTexts(window);
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral("bericht.txt")));
    EXPECT_TRUE(texts.contains(QStringLiteral("bericht.txt")));
    EXPECT_TRUE(texts.contains(dir.path() + QStringLiteral("/")));
    EXPECT_TRUE(texts.contains(QStringLiteral("rw-------")));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString& text) { return text.startsWith(QStringLiteral("2 KB (")); }));
    for (const QLabel* label : window.findChildren<QLabel*>())
        EXPECT_FALSE(label->textInteractionFlags() & Qt::TextEditable);
}

TEST(PropertiesWindowTest, SaysWhenTheEntryHasGone)
{
    PropertiesWindow window("/nowhere/at/all.txt");
    EXPECT_TRUE(LabelTexts(window).contains(QStringLiteral("Das Element ist nicht mehr vorhanden.")));
}

}  // namespace
}  // namespace korvel::test
