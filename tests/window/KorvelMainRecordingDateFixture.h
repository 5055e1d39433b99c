/*
 * Test fixture for renaming by recording date: it puts a counting, pausable date reader into the
 * window, writes sample files with a fixed modification time and waits for the preview to settle.
 * The window's reads run through the function made by the counter, which notes the file name,
 * blocks while held and then does the real read. The mutex guards both counts and hold flag, as
 * reads may come from another thread than the test. Samples are written before the test opens the
 * folder or rereads it, and a held reader must be released before waiting for dates.
 */
#pragma once

#include "KorvelMainFixture.h"

#include "common/PinnedTimeZone.h"
#include "common/RecordingSamples.h"
#include "filelist/RecordingDates.h"

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <condition_variable>
#include <ctime>
#include <map>
#include <mutex>
#include <sys/time.h>

namespace korvel::test {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// 2 January 2024, 10:00 in central Europe: the modification time of every sample.
constexpr std::time_t Modified = 1704186000;

// The reads the window makes, counted per name; each may be held until the test lets it
// go on.
class CountedReads {
public:
    // The returned function keeps a pointer to this object, which must therefore outlive every
    // read made through it.
    RecordingDateReader::ReadFunction Reader()
    {
        return [this](const std::string& path) {
            // Counts go by bare file name, so "sub/d.jpg" is counted as "d.jpg"; without a slash,
            // npos + 1 wraps to 0 and the whole path is kept.
            const std::string name = path.substr(path.rfind('/') + 1);
            {
                std::unique_lock lock(m_lock);
                // Counted before the wait, so a test can see that a read has begun while it is
                // still held.
                ++m_reads[name];
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return !m_held; });
            }
            return ReadRecordingDate(path);
        };
    }

    void Hold()
    {
        const std::lock_guard lock(m_lock);
        m_held = true;
    }
    void Release()
    {
        const std::lock_guard lock(m_lock);
        m_held = false;
        m_changed.notify_all();
    }
    int Of(const std::string& name)
    {
        const std::lock_guard lock(m_lock);
        // An unknown name gets an entry of 0, which leaves the sum in All unchanged.
        return m_reads[name];
    }
    int All()
    {
        const std::lock_guard lock(m_lock);
        int all = 0;
        for (const auto& [name, count] : m_reads)
            all += count;
        return all;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<std::string, int> m_reads;
    bool m_held = false;
};

class RecordingDateTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        window->SetRecordingDateReader(m_reads.Reader());
    }

    void TearDown() override
    {
        // Comes first: a read still held would otherwise wait on, with nobody left to release it.
        m_reads.Release();
        KorvelMainTest::TearDown();
    }

    void WriteSample(const std::string& name, std::string_view bytes)
    {
        WriteWholeFile(Folder() + name, bytes);
        SetModified(name);
    }

    void SetModified(const std::string& name, std::time_t time = Modified)
    {
        // Access time first, then modification time, both in whole seconds.
        const timeval times[2] = {{time, 0}, {time, 0}};
        ASSERT_EQ(::utimes((Folder() + name).c_str(), times), 0) << name;
    }

    void JpegWithOriginalDate(const std::string& name, const char* date)
    {
        WriteWholeFile(Folder() + name, ImageBytes("JPEG"));
        WriteExif(Folder() + name, {{"Exif.Photo.DateTimeOriginal", date}});
        // Last, because writing the file and its Exif data each change the modification time.
        SetModified(name);
    }

    QComboBox* Source() const { return Find<QComboBox>("cbDatumsQuelle"); }
    QString Info() const { return Text("lblDatumsQuelleInfo"); }

    void ChooseRecordingDate() { Source()->setCurrentIndex(DateSourceRecording); }

    // The buttons follow their actions' enabled states, which the idle-time rules set.
    void Press(const char* button)
    {
        window->ActionListUpdate();
        QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton);
    }

    void SelectAll()
    {
        window->ActionListUpdate();
        Action("actAlleAuswaehlen")->trigger();
        QCoreApplication::processEvents();
    }

    bool NoLineWaits() const
    {
        // An empty preview also gives true, so WaitForTheDates checks for that separately.
        for (std::size_t line = 0; line < Preview()->LineCount(); ++line)
            if (Preview()->Mark(line) == PreviewMark::DateBeingRead)
                return false;
        return true;
    }

    // Until the preview shows every selected row with its date read, and the check of
    // every name (which numbers burst shots apart) has come in.
    void WaitForTheDates()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] { return !Preview()->IsEmpty() && NoLineWaits() && Preview()->Row(0).checked; }, 10000))
            << Info().toStdString();
    }

    std::vector<PreviewMark> Marks() const
    {
        std::vector<PreviewMark> marks;
        for (std::size_t line = 0; line < Preview()->LineCount(); ++line)
            marks.push_back(Preview()->Mark(line));
        return marks;
    }

    // The names of the files in the folder, sorted.
    std::vector<std::string> NamesOnDisk() const
    {
        std::vector<std::string> names;
        // QDir::System brings in pipes such as a FIFO; folders are left out.
        for (const QString& name : QDir(QString::fromStdString(Folder())).entryList(QDir::Files | QDir::System))
            names.push_back(name.toStdString());
        std::sort(names.begin(), names.end());
        return names;
    }

    CountedReads m_reads;
    // Pinned as a member, so the zone is set before SetUp runs: 09:00 UTC reads as 10:00 in
    // January.
    PinnedTimeZone m_zone{PinnedTimeZone::CentralEurope};
};

}  // namespace korvel::test
