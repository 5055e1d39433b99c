#include "platform/FileTypes.h"

#include <QMimeDatabase>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace korvel {
namespace {

// Every plain suffix the database knows ("*.jpg", "*.raw-disk-image.xz"), each asked for
// again after all the others, so that every type the cache remembers has been replaced
// by others in between, long suffixes among short ones.
std::vector<std::string> NamesOfEverySuffix(const QMimeDatabase& database)
{
    std::vector<std::string> names;
    for (const QMimeType& type : database.allMimeTypes()) {
        for (const QString& pattern : type.globPatterns()) {
            const QString suffix = pattern.mid(1);
            if (pattern.startsWith(QLatin1String("*.")) && !suffix.contains(QLatin1Char('*')) &&
                !suffix.contains(QLatin1Char('[')) && !suffix.contains(QLatin1Char('?')))
                names.push_back("Datei" + suffix.toStdString());
        }
    }
    return names;
}

TEST(FileTypesTest, EverySuffixGetsItsOwnTypeAskedInAnyOrder)
{
    const QMimeDatabase database;
    const std::vector<std::string> names = NamesOfEverySuffix(database);
    ASSERT_GT(names.size(), 200u);
    std::map<int, std::string> typeOfIcon;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string& name = pass == 0 ? names[i] : names[names.size() - 1 - i];
            const std::string expected = database
                                             .mimeTypeForFile(QString::fromStdString(name),
                                                              QMimeDatabase::MatchExtension)
                                             .name()
                                             .toStdString();
            const int icon = LookUpFileType(name, false).iconIndex;
            const auto [known, added] = typeOfIcon.emplace(icon, expected);
            EXPECT_EQ(known->second, expected) << name << " got the type of another name";
        }
    }
}

}  // namespace
}  // namespace korvel
