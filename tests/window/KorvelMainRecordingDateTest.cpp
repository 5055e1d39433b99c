#include "KorvelMainRecordingDateFixture.h"

namespace korvel::test {
namespace {

// Every kind of file the tests can make, with the date its name gets and whether the
// preview marks it as one that keeps its modification date.
TEST_F(RecordingDateTest, EachSampleGivesItsRecordingDateOrKeepsItsModificationDateMarked)
{
    JpegWithOriginalDate("a camera photo.jpg", "2023:07:14 18:22:05");
    WriteVideo(Folder() + "b phone video.mp4", {.creationTime = "2023-08-01T16:30:00Z"});
    SetModified("b phone video.mp4");
    WriteSample("c photo without exif.jpg", ImageBytes("JPEG"));
    JpegWithOriginalDate("d cut photo.jpg", "2022:01:02 03:04:05");
    const std::string whole = ReadWholeFile(Folder() + "d cut photo.jpg");
    WriteSample("d cut photo.jpg", std::string_view(whole).substr(0, 30));
    JpegWithOriginalDate("e photo named as a video.mp4", "2021:12:24 19:00:00");
    WriteSample("f notes.txt", "Einkaufsliste");
    ASSERT_EQ(::mkfifo((Folder() + "g pipe.jpg").c_str(), 0644), 0);
    {
        const int fd = ::open((Folder() + "h huge and empty.jpg").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);  // 4 GB of nothing, without taking the disk
        ::close(fd);
        SetModified("h huge and empty.jpg");
    }
    CreateFolder("i folder");
    SetModified("i folder");
    WriteSample("j phone photo.heic", HeifInLibheifLayout({{"Exif.Photo.DateTimeOriginal", "2023:09:10 11:12:13"}}));
    SetModified("g pipe.jpg");

    Open();
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);  // Jahr-Monat-Tag Zeit
    Mask()->setText("[&] [$]");
    ChooseRecordingDate();
    SelectAll();
    WaitForTheDates();

    const std::string modified = "2024-01-02 100000 ";
    EXPECT_THAT(PreviewLines(), ElementsAre(modified + "i folder", "2023-07-14 182205 a camera photo.jpg",
                                            "2023-08-01 183000 b phone video.mp4",  // UTC, shown in summer time
                                            modified + "c photo without exif.jpg", modified + "d cut photo.jpg",
                                            "2021-12-24 190000 e photo named as a video.mp4",
                                            modified + "f notes.txt", modified + "g pipe.jpg",
                                            modified + "h huge and empty.jpg", "2023-09-10 111213 j phone photo.heic"));
    using enum PreviewMark;
    EXPECT_THAT(Marks(), ElementsAre(ModificationDate, None, None, ModificationDate, ModificationDate, None,
                                     ModificationDate, ModificationDate, ModificationDate, None));
    EXPECT_EQ(Info(), QStringLiteral("* 6 von 10 ohne Aufnahmedatum: Änderungsdatum"));
    EXPECT_EQ(List()->model()->index(1, ColumnDate).data().toString(), QStringLiteral("02.01.2024 10:00:00"))
        << "the list's column keeps the modification date";

    // A mark is not part of the name: copying the preview gives the names alone.
    EXPECT_EQ(Preview()->PlainText().split('\n').value(1), QStringLiteral("2023-07-14 182205 a camera photo.jpg"));
    // Only where the name takes the date is a row marked.
    Mask()->setText("[$]");
    EXPECT_THAT(Marks(), ::testing::Each(None));
}

// The hint counts the rows that keep their modification date only while the mask takes
// the date at all.
TEST_F(RecordingDateTest, TheHintFollowsTheMask)
{
    JpegWithOriginalDate("a.jpg", "2023:07:14 18:22:05");
    WriteSample("b.txt", "x");
    Open();
    Mask()->setText("[&]_[#]");
    SelectAll();
    ChooseRecordingDate();
    WaitForTheDates();
    const QString counted = QStringLiteral("* 1 von 2 ohne Aufnahmedatum: Änderungsdatum");
    EXPECT_EQ(Info(), counted);
    Mask()->setText("[$]_[#]");
    EXPECT_EQ(Info(), QStringLiteral("„[&]“ setzt das Aufnahmedatum aus Foto- oder Videodaten ein."))
        << "no name takes a date";
    Mask()->setText("[$]_[&]");
    EXPECT_EQ(Info(), counted);
}

TEST_F(RecordingDateTest, SwitchingBackGivesExactlyTheNamesOfTheModificationDate)
{
    JpegWithOriginalDate("a.jpg", "2023:07:14 18:22:05");
    WriteSample("b.txt", "x");
    Open();
    Mask()->setText("[&]_[#]");
    SelectAll();
    const std::vector<std::string> byModification = PreviewLines();
    ASSERT_THAT(byModification, ElementsAre("2024-01-02_1.jpg", "2024-01-02_2.txt"));
    EXPECT_EQ(m_reads.All(), 0) << "nothing is read while the modification date is chosen";
    EXPECT_EQ(Info(), QStringLiteral("„[&]“ setzt das Änderungsdatum der Datei ein."));

    ChooseRecordingDate();
    WaitForTheDates();
    EXPECT_THAT(PreviewLines(), ElementsAre("2023-07-14_1.jpg", "2024-01-02_2.txt"));

    Source()->setCurrentIndex(DateSourceModification);
    EXPECT_EQ(PreviewLines(), byModification);
    EXPECT_THAT(Marks(), ::testing::Each(PreviewMark::None));
    Source()->setCurrentIndex(DateSourceRecording);
    EXPECT_THAT(PreviewLines(), ElementsAre("2023-07-14_1.jpg", "2024-01-02_2.txt")) << "known at once";
    EXPECT_EQ(m_reads.All(), 2) << "each file read once";
}

// The selected rows are read first, then the rest of the list, each file once per visit
// of its folder: the column shows every date.
TEST_F(RecordingDateTest, EveryRowIsReadOncePerFolderVisitTheSelectionFirst)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        JpegWithOriginalDate(name, "2023:07:14 18:22:05");
    CreateFolder("sub");
    JpegWithOriginalDate("sub/d.jpg", "2020:02:02 02:02:02");
    Open();
    m_reads.Hold();
    ChooseRecordingDate();
    Mask()->setText("[&] [$]");
    ClickRows({"a.jpg", "c.jpg"});
    m_reads.Release();
    WaitForTheDates();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_reads.All() == 4; }, 10000)) << "three files and the folder";
    EXPECT_EQ(m_reads.Of("b.jpg"), 1) << "not selected, read with the rest of the list";
    const auto column = [this](const char* name) {
        return List()->model()->index(RowOf(name), ColumnRecordingDate).data().toString();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return column("b.jpg") == QStringLiteral("14.07.2023 18:22:05"); }, 10000));

    // The list read again (the filter) gives the same files their dates from the cache.
    Filter()->setText("*.jpg");
    QTest::keyClick(Filter(), Qt::Key_Return);
    SelectAll();
    WaitForTheDates();
    EXPECT_EQ(m_reads.Of("a.jpg"), 1);
    EXPECT_EQ(m_reads.Of("b.jpg"), 1);
    EXPECT_EQ(m_reads.Of("c.jpg"), 1);

    // A new visit of a folder reads its files again.
    ASSERT_TRUE(window->SetTreePath(Folder() + "sub"));
    SelectAll();
    WaitForTheDates();
    EXPECT_THAT(PreviewLines(), ElementsAre("2020-02-02 d.jpg"));
    ASSERT_TRUE(window->SetTreePath(Folder()));
    ClickRows({"a.jpg"});
    WaitForTheDates();
    EXPECT_EQ(m_reads.Of("a.jpg"), 2);
}

TEST_F(RecordingDateTest, ABatchRenamesByTheRecordingDateAndItsUndoGivesTheNamesBack)
{
    JpegWithOriginalDate("IMG_0001.jpg", "2023:07:14 18:22:05");
    JpegWithOriginalDate("IMG_0002.jpg", "2023:07:15 09:00:00");
    WriteSample("IMG_0003.jpg", ImageBytes("JPEG"));
    Open();
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);
    ChooseRecordingDate();
    Mask()->setText("Urlaub [&] [#]");
    SelectAll();
    WaitForTheDates();
    const std::vector<std::string> shown = PreviewLines();

    m_answer = TaskButtonYes;
    Press("bbUmbenennen");

    EXPECT_THAT(NamesOnDisk(), ElementsAre("Urlaub 2023-07-14 182205 1.jpg", "Urlaub 2023-07-15 090000 2.jpg",
                                           "Urlaub 2024-01-02 100000 3.jpg"));
    std::vector<std::string> renamed = NamesOnDisk();
    EXPECT_EQ(renamed, shown) << "the names the preview showed";
    const int readsBefore = m_reads.All();

    Press("bbZurueknehmen");
    EXPECT_THAT(NamesOnDisk(), ElementsAre("IMG_0001.jpg", "IMG_0002.jpg", "IMG_0003.jpg"));
    SelectAll();
    WaitForTheDates();
    EXPECT_EQ(PreviewLines(), shown);
    EXPECT_EQ(m_reads.All(), readsBefore) << "renamed files keep their dates in the cache";
}

// Umbenennen waits until every selected row has its date: it shows how far the reading
// is, and its "Abbrechen" renames nothing.
TEST_F(RecordingDateTest, UmbenennenWaitsForTheDatesAndItsWaitCanBeCancelled)
{
    JpegWithOriginalDate("a.jpg", "2023:07:14 18:22:05");
    JpegWithOriginalDate("b.jpg", "2023:07:15 09:00:00");
    window->SetRunProgressDelay(std::chrono::milliseconds(0));
    Open();
    m_reads.Hold();
    ChooseRecordingDate();
    Mask()->setText("[&] [#]");
    SelectAll();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_reads.All() > 0; }, 5000));
    EXPECT_EQ(Preview()->Mark(0), PreviewMark::DateBeingRead);
    EXPECT_THAT(PreviewLines(), ElementsAre("2024-01-02 1.jpg", "2024-01-02 2.jpg")) << "meanwhile, the modification date";
    EXPECT_THAT(Info().toStdString(), ::testing::StartsWith("Aufnahmedaten werden gelesen: 0 von 2"));

    m_answer = TaskButtonYes;
    bool progressSeen = false;
    QTimer::singleShot(200, [&] {
        auto* progress = window->findChild<QDialog*>(QStringLiteral("frmFortschritt"));
        if (progress == nullptr) {
            m_reads.Release();  // so that the wait ends and the test fails below
            return;
        }
        progressSeen = progress->isVisible();
        EXPECT_EQ(Find<QLabel>("lblFortschritt")->text(), QStringLiteral("Aufnahmedaten werden gelesen: 0 von 2"));
        auto* cancel = progress->findChild<QPushButton*>(QStringLiteral("bbAbbrechen"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    Press("bbUmbenennen");
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(m_messages.empty()) << "no question after a cancelled wait";
    EXPECT_THAT(NamesOnDisk(), ElementsAre("a.jpg", "b.jpg"));

    // Once the dates can be read, the batch takes them.
    QTimer::singleShot(200, [this] { m_reads.Release(); });
    Press("bbUmbenennen");
    ASSERT_EQ(m_messages.size(), 1u) << "the question";
    EXPECT_THAT(NamesOnDisk(), ElementsAre("2023-07-14 1.jpg", "2023-07-15 2.jpg"));
}

// A user who does everything at once while hundreds of dates arrive: selects, switches
// the source back and forth, leaves the folder and comes back. In the end the preview is
// that of the last selection, each photo with its own date, and every photo was read at
// most once per visit of its folder.
TEST_F(RecordingDateTest, SelectionSourceAndFolderChangesWhileDatesArriveEndInTheRightPreview)
{
    JpegWithOriginalDate("template.jpg", "2023:07:01 00:00:00");
    const std::string photo = ReadWholeFile(Folder() + "template.jpg");
    ASSERT_EQ(::unlink((Folder() + "template.jpg").c_str()), 0);
    const std::size_t date = photo.find("2023:07:01 00:00:00");
    ASSERT_NE(date, std::string::npos);
    constexpr int Count = 300;
    for (int i = 0; i < Count; ++i) {
        char name[16], time[16];
        std::snprintf(name, sizeof name, "P%03d.jpg", i);
        std::snprintf(time, sizeof time, "%02d:%02d", i / 60, i % 60);
        std::string bytes = photo;
        bytes.replace(date + 14, 5, time);
        WriteSample(name, bytes);
    }
    CreateFolder("sub");
    Open();
    Find<QComboBox>("cbDatumsFormat")->setCurrentIndex(2);
    Mask()->setText("[&] [$]");
    ChooseRecordingDate();

    SelectAll();
    ClickRow(RowOf("P010.jpg"));
    ClickRows({"P200.jpg", "P299.jpg"});
    Source()->setCurrentIndex(DateSourceModification);
    QCoreApplication::processEvents();
    ChooseRecordingDate();
    SelectAll();
    ASSERT_TRUE(window->SetTreePath(Folder() + "sub"));
    ASSERT_TRUE(window->SetTreePath(Folder()));
    ClickRow(RowOf("P001.jpg"));
    ClickRows({"P150.jpg"});
    SelectAll();
    WaitForTheDates();

    const std::vector<std::string> lines = PreviewLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(Count) + 1);
    EXPECT_THAT(lines[0], ::testing::EndsWith(" sub")) << "the folder, by its modification date";
    EXPECT_EQ(Preview()->Mark(0), PreviewMark::ModificationDate);
    for (int i = 0; i < Count; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "2023-07-01 00%02d%02d P%03d.jpg", i / 60, i % 60, i);
        ASSERT_EQ(lines[static_cast<std::size_t>(i) + 1], line);
    }
    EXPECT_EQ(Info(), QStringLiteral("* 1 von 301 ohne Aufnahmedatum: Änderungsdatum"));
    for (const char* name : {"P000.jpg", "P150.jpg", "P299.jpg"})
        EXPECT_LE(m_reads.Of(name), 2) << name << ": once per visit of the folder";
}

// With every row selected the hint counts from the list's own tally of dates: a photo
// whose date was shown and that is overwritten by a text (the list stays, the folder
// keeps its entries) is counted among the rows without a date once Umbenennen has read
// it again, and counted out of them once it is a photo again.
TEST_F(RecordingDateTest, TheHintCountsAFileThatLostOrGainedItsDateWhenReadAgain)
{
    JpegWithOriginalDate("a.jpg", "2023:07:14 18:22:05");
    JpegWithOriginalDate("b.jpg", "2023:07:15 08:00:00");
    const std::string photo = ReadWholeFile(Folder() + "a.jpg");
    Open();
    ChooseRecordingDate();
    Mask()->setText("[&] [$]");
    SelectAll();
    WaitForTheDates();
    ASSERT_EQ(Info(), QStringLiteral("Aufnahmedatum bei allen 2 gelesen."));

    m_answer = TaskButtonNo;
    WriteSample("a.jpg", "kein Foto mehr");
    Press("bbUmbenennen");
    EXPECT_EQ(Info(), QStringLiteral("* 1 von 2 ohne Aufnahmedatum: Änderungsdatum"));
    EXPECT_EQ(window->RowCount(), 2) << "the same list, not read again";

    WriteSample("a.jpg", photo);
    SetModified("a.jpg", Modified + 60);
    Press("bbUmbenennen");
    EXPECT_EQ(Info(), QStringLiteral("Aufnahmedatum bei allen 2 gelesen."));
    EXPECT_THAT(NamesOnDisk(), ElementsAre("a.jpg", "b.jpg"));
}

// Counts of a thousand and more are written with the thousands separator, as the
// preview's summary and the question write them.
TEST_F(RecordingDateTest, TheHintGroupsLargeCounts)
{
    for (int i = 0; i < 1200; ++i)
        CreateFile("notiz " + std::to_string(i) + ".txt");
    Open();
    Mask()->setText("[&] [$]");
    ChooseRecordingDate();
    SelectAll();
    WaitForTheDates();
    EXPECT_EQ(Info(), QStringLiteral("* 1.200 von 1.200 ohne Aufnahmedatum: Änderungsdatum"));
}

// A file replaced after its date was shown: Umbenennen reads it again and names it by
// the date of the file that is there.
TEST_F(RecordingDateTest, AFileReplacedBeforeUmbenennenIsNamedByItsOwnDate)
{
    JpegWithOriginalDate("a.jpg", "2023:07:14 18:22:05");
    JpegWithOriginalDate("other.jpg", "2019:05:06 07:08:09");
    Open();
    ChooseRecordingDate();
    Mask()->setText("[&] [$]");
    ClickRows({"a.jpg"});
    WaitForTheDates();
    ASSERT_THAT(PreviewLines(), ElementsAre("2023-07-14 a.jpg"));

    ASSERT_EQ(::rename((Folder() + "other.jpg").c_str(), (Folder() + "a.jpg").c_str()), 0);
    m_answer = TaskButtonYes;
    Press("bbUmbenennen");
    EXPECT_THAT(NamesOnDisk(), ElementsAre("2019-05-06 a.jpg"));
}

}  // namespace
}  // namespace korvel::test
