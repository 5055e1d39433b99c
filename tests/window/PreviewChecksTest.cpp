// The check of every new name off the window's thread, on its own: how it ends when the
// window needs the rows back.

#include "window/PreviewChecks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <new>
#include <utility>
#include <vector>
#include <atomic>
#include <future>

namespace korvel::test {
namespace {

// Every new name of a big batch of burst shots is composed before any is tested, so
// that the equal ones can be numbered apart. The window stops the check before it
// changes the rows (a fill, a sort), and waits for that on its own thread: the check
// must end within a few rows there too, not after composing every name.
TEST(PreviewChecks, StopEndsTheNumberingOfEqualNamesAtOnce)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PreviewChecks checks;
    checks.IndexFolder(folder.path().toStdString() + "/");

    constexpr std::size_t Rows = 1'000'000;
    std::atomic<std::size_t> read = 0;
    std::promise<void> started;
    RenameSettings settings;
    settings.mask = "[&] Urlaub";
    settings.dateFormatIndex = 2;  // Jahr-Monat-Tag Zeit
    settings.recordingDate = true;
    checks.Check({1, settings, Rows, [&](std::size_t) {
                      if (read.fetch_add(1) == 1000)
                          started.set_value();
                      return NameAndDate{"IMG.JPG", "05.03.2024 08:00:00"};
                  }});
    started.get_future().wait();
    checks.Stop();
    const std::size_t readWhenStopped = read.load();
    EXPECT_LT(readWhenStopped, Rows / 2) << "the rows were read to the end";
    EXPECT_EQ(read.load(), readWhenStopped) << "rows read after Stop";
}

// A check that fails (no memory for the names of a huge batch) is announced without
// names: the window waits for it before it asks Umbenennen's question and holds the
// arriving dates while it runs, so silence would stall both.
TEST(PreviewChecks, AFailedCheckIsAnnouncedWithoutNames)
{
    const QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    PreviewChecks checks;
    checks.IndexFolder(folder.path().toStdString() + "/");
    std::vector<std::pair<std::uint64_t, bool>> announced;
    QObject::connect(&checks, &PreviewChecks::checked,
                     [&](std::uint64_t generation, std::shared_ptr<const CheckedNames> names) {
                         announced.push_back({generation, names != nullptr});
                     });
    RenameSettings settings;
    settings.mask = "[$]";
    checks.Check({7, settings, 3, [](std::size_t row) -> NameAndDate {
                      if (row == 2)
                          throw std::bad_alloc();
                      return {"a.txt", ""};
                  }});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.empty(); }, 5000)) << "never announced";
    EXPECT_EQ(announced.front(), std::make_pair(std::uint64_t{7}, false));
}

}  // namespace
}  // namespace korvel::test
