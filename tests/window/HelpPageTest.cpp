#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include <filesystem>

namespace korvel::test {
namespace {

// The help page as the program ships it: the build and the installation put this file
// beside the executable.
QString HelpPage()
{
    const std::filesystem::path page = std::filesystem::path(KORVEL_SOURCE_DIR) / "Hilfe" / "KorvelHilfe.html";
    QFile file(QString::fromStdString(page.string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << page;
    return QString::fromUtf8(file.readAll());
}

QSet<QString> Matches(const QString& text, const QString& pattern)
{
    QSet<QString> found;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1));
    return found;
}

TEST(HelpPageTest, CommandsFindTheirAnchorsAndEveryLinkOfThePageLeadsSomewhere)
{
    const QString page = HelpPage();
    ASSERT_FALSE(page.isEmpty());
    const QSet<QString> anchors = Matches(page, QStringLiteral("id=\"([^\"]+)\""));
    // The rename and undo commands open the page at these places.
    for (const char* anchor : {"DateienUmbenennen", "Zuruecknehmen", "Verlauf"})
        EXPECT_TRUE(anchors.contains(QString::fromLatin1(anchor))) << anchor;
    for (const QString& link : Matches(page, QStringLiteral("href=\"#([^\"]+)\"")))
        EXPECT_TRUE(anchors.contains(link)) << "a link to #" << link.toStdString() << " that leads nowhere";
    EXPECT_TRUE(page.contains(QStringLiteral("<html lang=\"de\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
}

}  // namespace
}  // namespace korvel::test
