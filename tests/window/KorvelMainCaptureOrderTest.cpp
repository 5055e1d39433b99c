// Photographers' tasks: the list sorted by the recording date so that "[#]" counts in the
// order the photos were taken, a camera whose clock was wrong, burst shots of one second.

#include "KorvelMainRecordingDateFixture.h"

#include "engine/RenameBatch.h"
#include "window/MessageText.h"

#include <QHeaderView>
#include <QSpinBox>
#include <algorithm>

namespace korvel::test {
namespace {

class CaptureOrderTest : public RecordingDateTest {
protected:
    // Photos made from one camera JPEG by changing the date in its bytes: far quicker
    // than exiv2 writing each one. date is "yyyy:mm:dd hh:nn:ss", fraction three digits or
    // empty for a photo without one.
    struct Shot {
        std::string name;
        std::string date;
        std::string fraction;
    };
    void TakePhotos(const std::vector<Shot>& shots)
    {
        const std::string templates[2] = {PhotoTemplate(false), PhotoTemplate(true)};
        for (const Shot& shot : shots) {
            std::string bytes = templates[shot.fraction.empty() ? 0 : 1];
            bytes.replace(bytes.find(TemplateDate), TemplateDate.size(), shot.date);
            if (!shot.fraction.empty())
                bytes.replace(bytes.find(TemplateFraction), TemplateFraction.size(), shot.fraction);
            WriteSample(shot.name, bytes);
        }
    }

    // "Jahr-Monat-Tag Zeit", the recording date and the mask, every row selected, and
    // the preview once their dates are in.
    void NameEveryPhotoByRecordingTime(const char* mask)
    {
        Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);
        ChooseRecordingDate();
        Mask()->setText(mask);
        SelectAll();
        WaitForTheDates();
    }

    static std::vector<std::string> Sorted(std::vector<std::string> names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }

    // The names of the rows from top to bottom, once the list has been sorted by the dates
    // of all its rows.
    void WaitForTheWholeList()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return window->ListModel().RecordingDatesKnown() == static_cast<std::size_t>(window->RowCount()); },
            10000));
        QCoreApplication::processEvents();
    }

    QString Column(const std::string& name) const
    {
        return List()->model()->index(RowOf(name), ColumnRecordingDate).data().toString();
    }

    static constexpr std::string_view TemplateDate = "2000:01:01 00:00:00";
    static constexpr std::string_view TemplateFraction = "999";

private:
    std::string PhotoTemplate(bool withFraction)
    {
        const std::string path = Folder() + "template.jpg";
        WriteWholeFile(path, ImageBytes("JPEG"));
        if (withFraction)
            WriteExif(path, {{"Exif.Photo.DateTimeOriginal", TemplateDate.data()},
                             {"Exif.Photo.SubSecTimeOriginal", TemplateFraction.data()}});
        else
            WriteExif(path, {{"Exif.Photo.DateTimeOriginal", TemplateDate.data()}});
        std::string bytes = ReadWholeFile(path);
        EXPECT_EQ(::unlink(path.c_str()), 0);
        return bytes;
    }
};

// Two cameras on one trip: their names sort apart, their photos were taken in turn.
// Sorted by "Aufnahmedatum", "[#]" numbers the photos in the order they were taken.
TEST_F(CaptureOrderTest, SortedByTheRecordingDateTheNumbersFollowTheOrderOfCaptureOfTwoCameras)
{
    TakePhotos({{"DSC_0001.JPG", "2024:03:05 07:08:10", ""},
                {"DSC_0002.JPG", "2024:03:05 09:00:00", ""},
                {"DSC_0003.JPG", "2024:03:06 08:00:00", ""},
                {"IMG_4711.JPG", "2024:03:05 07:08:09", ""},
                {"IMG_4712.JPG", "2024:03:05 12:30:00", ""},
                {"IMG_4713.JPG", "2024:03:05 23:59:59", ""}});
    WriteSample("Notizen.txt", "Reiseplan");  // keeps its modification date, 2 January
    Open();
    ChooseRecordingDate();
    EXPECT_FALSE(List()->header()->isSectionHidden(ColumnRecordingDate));
    ClickHeader(ColumnRecordingDate);
    WaitForTheWholeList();
    EXPECT_EQ(ListNames(), (std::vector<std::string>{"Notizen.txt", "IMG_4711.JPG", "DSC_0001.JPG", "DSC_0002.JPG",
                                                     "IMG_4712.JPG", "IMG_4713.JPG", "DSC_0003.JPG"}));
    EXPECT_EQ(Column("IMG_4711.JPG"), QStringLiteral("05.03.2024 07:08:09"));
    EXPECT_EQ(Column("Notizen.txt"), QStringLiteral("02.01.2024 10:00:00")) << "the date \"[&]\" takes";

    Mask()->setText("Reise [#]");
    SelectAll();
    EXPECT_THAT(PreviewLines(), ElementsAre("Reise 1.txt", "Reise 2.JPG", "Reise 3.JPG", "Reise 4.JPG", "Reise 5.JPG",
                                            "Reise 6.JPG", "Reise 7.JPG"));
    m_answer = TaskButtonYes;
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 1u) << "the question only";
    // Each photo under the number of its place in time.
    for (const auto& [number, date] : std::vector<std::pair<int, const char*>>{
             {2, "2024:03:05 07:08:09"}, {3, "2024:03:05 07:08:10"}, {6, "2024:03:05 23:59:59"}, {7, "2024:03:06 08:00:00"}})
        EXPECT_NE(ReadWholeFile(Folder() + "Reise " + std::to_string(number) + ".JPG").find(date), std::string::npos)
            << number;
}

// The help page's example as a photographer uses it: "[&] Urlaub", the recording date,
// a format with the time, two hundred photos with three burst series. No message but the
// question; the shots of one second are told apart in the order they were taken (by
// their fraction of the second where the camera wrote one, else in list order), as the
// preview showed before the click.
TEST_F(CaptureOrderTest, BurstShotsOfOneSecondAreRenamedInTheOrderTheyWereTaken)
{
    std::vector<Shot> shots;
    for (int i = 0; i < 200; ++i) {
        int second = i * 7;
        std::string fraction;
        if (i >= 20 && i < 24) {
            second = 20 * 7;  // four shots, no fraction written
        } else if (i >= 100 && i < 105) {
            second = 100 * 7;  // five shots, taken in the reverse order of their names
            fraction = std::to_string(900 - (i - 100) * 200);
        } else if (i >= 150 && i < 156) {
            second = 150 * 7;  // six shots, fractions rising with the names
            fraction = "0" + std::to_string(10 + (i - 150) * 15);
        }
        char name[16], date[32];
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        std::snprintf(date, sizeof date, "2024:03:05 %02d:%02d:%02d", 8 + second / 3600, second / 60 % 60, second % 60);
        shots.push_back({name, date, fraction});
    }
    TakePhotos(shots);
    Open();
    NameEveryPhotoByRecordingTime("[&] Urlaub");
    const std::vector<std::string> shown = PreviewLines();
    ASSERT_EQ(shown.size(), 200u);
    EXPECT_EQ(shown[20], "2024-03-05 080220 Urlaub.JPG");
    EXPECT_EQ(shown[23], "2024-03-05 080220 Urlaub (4).JPG");
    EXPECT_EQ(shown[104], "2024-03-05 081140 Urlaub.JPG") << "the shot with the smallest fraction";
    EXPECT_EQ(shown[100], "2024-03-05 081140 Urlaub (5).JPG");
    EXPECT_EQ(shown[150], "2024-03-05 081730 Urlaub.JPG");
    EXPECT_EQ(shown[155], "2024-03-05 081730 Urlaub (6).JPG");

    m_answer = TaskButtonYes;
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 1u) << "the question, no message";
    EXPECT_EQ(m_messages[0].heading, QStringLiteral("Umbenennen"));
    EXPECT_EQ(NamesOnDisk(), Sorted(shown)) << "the names the preview showed";
    // The second burst: the names follow the fractions, not the old names.
    const auto fraction = [this](const std::string& name) {
        const RecordingDateOrNone date = ReadRecordingDate(Folder() + name);
        return date ? date->nanoseconds : -2;
    };
    EXPECT_EQ(fraction("2024-03-05 081140 Urlaub.JPG"), 100000000);
    EXPECT_EQ(fraction("2024-03-05 081140 Urlaub (5).JPG"), 900000000);
}

// Names that differ only in letter case are one name to the batch (the folder may well be
// on a file system that ignores case). Two cameras in one second, one writing ".JPG", the
// other ".jpg": the preview numbers them as the batch does, unmarked, and the batch gives
// exactly the names shown.
TEST_F(CaptureOrderTest, ShotsWhoseNamesDifferOnlyInLetterCaseAreNumberedAsThePreviewShows)
{
    TakePhotos({{"DSC_0001.JPG", "2024:03:05 08:00:00", ""},
                {"IMG_0001.jpg", "2024:03:05 08:00:00", ""},
                {"IMG_0002.jpg", "2024:03:05 08:00:01", ""}});
    Open();
    NameEveryPhotoByRecordingTime("[&] Urlaub");
    const std::vector<std::string> shown = PreviewLines();
    EXPECT_THAT(shown, ElementsAre("2024-03-05 080000 Urlaub.JPG", "2024-03-05 080000 Urlaub (2).jpg",
                                   "2024-03-05 080001 Urlaub.jpg"));
    for (std::size_t row = 0; row < Preview()->LineCount(); ++row)
        EXPECT_EQ(Preview()->Problem(row), NameProblem::None) << shown[row];

    m_answer = TaskButtonYes;
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 1u) << "the question, no message";
    EXPECT_EQ(NamesOnDisk(), Sorted(shown));
}

// The numbers of burst shots come with the check of every name, which every change
// starts anew, Umbenennen too (it composes the preview from the dates it has just made
// sure of). The question waits for them: what the user confirms is what the files get,
// however soon after a change Umbenennen is pressed.
TEST_F(CaptureOrderTest, TheQuestionShowsTheNumbersTheBatchGives)
{
    TakePhotos({{"a.JPG", "2024:03:05 08:00:00", "200"},
                {"b.JPG", "2024:03:05 08:00:00", "100"},
                {"c.JPG", "2024:03:05 08:00:01", ""}});
    Open();
    NameEveryPhotoByRecordingTime("[&] Urlaub");
    std::vector<std::string> atQuestion;
    TaskDialog::SetResponder([&](const TaskDialogSetup& setup) {
        m_messages.push_back(setup);
        atQuestion = PreviewLines();
        return TaskButtonYes;
    });
    for (const int hours : {0, 1}) {
        SCOPED_TRACE(hours);
        Find<QSpinBox>("seZeitverschiebungStunden")->setValue(hours);  // and Umbenennen at once
        Press("bbUmbenennen");
        const std::string second = hours == 0 ? "080000" : "090000";
        EXPECT_THAT(atQuestion, ::testing::UnorderedElementsAre("2024-03-05 " + second + " Urlaub (2).JPG",
                                                                "2024-03-05 " + second + " Urlaub.JPG",
                                                                "2024-03-05 " + second.substr(0, 5) + "1 Urlaub.JPG"));
        EXPECT_EQ(NamesOnDisk(), Sorted(atQuestion));
        // The next round renames the renamed files.
        SelectAll();
        WaitForTheDates();
    }
}

// With the modification date, or a format without the time, "[&]" alone does not tell
// files apart: the first message stands as it always has.
TEST_F(CaptureOrderTest, WithoutTheRecordingDateAndTheTimeTheDateAloneIsRefused)
{
    TakePhotos({{"a.jpg", "2024:03:05 07:08:09", ""}, {"b.jpg", "2024:03:05 07:08:10", ""}});
    Open();
    Mask()->setText("[&] Urlaub");
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);
    SelectAll();
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].text, ForDisplay(PlaceholderMissingMessage)) << "the modification date";

    ChooseRecordingDate();
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(0);  // Jahr-Monat-Tag
    WaitForTheDates();
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].text, ForDisplay(PlaceholderMissingMessage)) << "a format without the time";
    EXPECT_THAT(NamesOnDisk(), ElementsAre("a.jpg", "b.jpg"));
}

// A camera whose clock ran two hours behind: the shift moves the date of "[&]" and the
// column, not the modification date of files without a recording date.
TEST_F(CaptureOrderTest, TheShiftMovesTheRecordingDateInNamesAndColumn)
{
    TakePhotos({{"a.jpg", "2024:03:05 23:08:09", ""}});
    WriteSample("b.txt", "x");
    Open();
    NameEveryPhotoByRecordingTime("[&] [$]");
    ASSERT_THAT(PreviewLines(), ElementsAre("2024-03-05 230809 a.jpg", "2024-01-02 100000 b.txt"));

    Find<QSpinBox>("seZeitverschiebungStunden")->setValue(2);
    EXPECT_THAT(PreviewLines(), ElementsAre("2024-03-06 010809 a.jpg", "2024-01-02 100000 b.txt"))
        << "into the next day; the text file keeps its date";
    EXPECT_EQ(Column("a.jpg"), QStringLiteral("06.03.2024 01:08:09"));
    EXPECT_THAT(Info().toStdString(), ::testing::StartsWith("Aufnahmedatum + 2 Std.\n"));

    Find<QComboBox>("cbZeitverschiebungRichtung")->setCurrentIndex(1);
    Find<QSpinBox>("seZeitverschiebungTage")->setValue(366);
    Find<QSpinBox>("seZeitverschiebungMinuten")->setValue(9);
    EXPECT_THAT(PreviewLines(), ElementsAre("2023-03-05 205909 a.jpg", "2024-01-02 100000 b.txt"))
        << "366 days back across 29 February is the same day a year before";
    EXPECT_THAT(Info().toStdString(), ::testing::StartsWith("Aufnahmedatum \u2212 366 Tage 2 Std. 9 Min.\n"));

    m_answer = TaskButtonYes;
    Press("bbUmbenennen");
    EXPECT_THAT(NamesOnDisk(), ElementsAre("2023-03-05 205909 a.jpg", "2024-01-02 100000 b.txt"));

    // No shift is no hint.
    Find<QSpinBox>("seZeitverschiebungTage")->setValue(0);
    Find<QSpinBox>("seZeitverschiebungStunden")->setValue(0);
    Find<QSpinBox>("seZeitverschiebungMinuten")->setValue(0);
    EXPECT_THAT(Info().toStdString(), ::testing::Not(::testing::HasSubstr("Aufnahmedatum \u2212")));
}

}  // namespace
}  // namespace korvel::test
