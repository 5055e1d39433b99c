/*
 * Puts a real main window over a temporary folder and gives tests the helpers to create files,
 * click rows and headers, and read back what the window shows. SetUp installs the message
 * responder and then builds the window; a test creates its files and calls Open before it clicks,
 * since the click helpers aim at pixel positions. Widgets are looked up by object name at each
 * call, so a test may replace the window without leaving old pointers here. Responder and test
 * share two fields: m_messages collects the setups, m_answer is the reply.
 */
#pragma once

#include "window/FileListModel.h"
#include "window/KorvelMain.h"
#include "window/PreviewView.h"
#include "window/TaskDialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <ftw.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Readable failure messages for Qt's strings.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace korvel::test {

// The real main window, shown offscreen on a fresh temporary folder. Messages are
// answered by a responder that records them.
class KorvelMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.path().toStdString() + "/";
        m_messages.clear();
        TaskDialog::SetResponder([this](const TaskDialogSetup& setup) {
            m_messages.push_back(setup);
            return m_answer;
        });
        // Built after the responder is in place, so that a message raised during construction
        // would already be answered and recorded.
        window = std::make_unique<TfrmKorvelMain>();
    }

    void TearDown() override
    {
        // The window goes before the responder, which it may still call while it lives. The folder
        // is emptied last, when no window shows it any more.
        window.reset();
        TaskDialog::SetResponder({});
        RemoveContents(m_folder);
    }

    // The temporary folder's own clean-up goes through QString and cannot remove
    // names that are not valid UTF-8.
    static void RemoveContents(const std::string& folder)
    {
        ::nftw(
            folder.c_str(),
            [](const char* path, const struct stat*, int, FTW* where) {
                // FTW_DEPTH reports a folder after its contents, so remove finds it empty, and
                // FTW_PHYS does not follow symbolic links. Level 0 is the folder itself, which
                // stays so that it can be filled again. A remove that fails returns non-zero and
                // ends the walk.
                return where->level == 0 ? 0 : ::remove(path);
            },
            16, FTW_DEPTH | FTW_PHYS);
    }

    const std::string& Folder() const { return m_folder; }

    // The name is appended as plain bytes, so it may be invalid UTF-8 or lead into a sub-folder
    // that exists already. A failed ASSERT leaves this helper, not the calling test.
    void CreateFile(const std::string& name, std::size_t size = 0)
    {
        const std::string path = m_folder + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        const std::string bytes(size, 'x');
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    }

    void CreateFileAt(const std::string& name, const QDateTime& modified)
    {
        CreateFile(name);
        QFile file(QString::fromStdString(m_folder + name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    void CreateFolder(const std::string& name)
    {
        ASSERT_EQ(::mkdir((m_folder + name).c_str(), 0755), 0) << name;
    }

    // Points the window at the fixture folder and shows it.
    void Open(const std::string& subFolder = {})
    {
        ASSERT_TRUE(window->SetTreePath(m_folder + subFolder));
        Show();
    }

    void Show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T>
    T* Find(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTreeView* List() const { return Find<QTreeView>("XFiles"); }
    PreviewView* Preview() const { return Find<PreviewView>("memVorschau"); }
    QLineEdit* Mask() const { return Find<QLineEdit>("editMaske"); }
    QLineEdit* Filter() const { return Find<QLineEdit>("editFilterMaske"); }
    QAction* Action(const char* name) const { return Find<QAction>(name); }

    std::vector<std::string> ListNames() const
    {
        std::vector<std::string> names;
        for (const FileEntry& entry : window->ListModel().Rows())
            names.push_back(entry.name);
        return names;
    }

    // The row holds for the present order only; look it up again after a sort or a refill.
    int RowOf(const std::string& name) const
    {
        const auto names = ListNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return static_cast<int>(i);
        ADD_FAILURE() << "no row " << name;
        return -1;
    }

    QPoint RowCenter(int row) const
    {
        return List()->visualRect(List()->model()->index(row, 0)).center();
    }

    void ClickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, RowCenter(row));
    }

    // Ctrl toggles a row, so the clicks add up to one selection, and a row already selected, or
    // named twice, would be deselected.
    void ClickRows(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            ClickRow(RowOf(name), Qt::ControlModifier);
    }

    // A point of the list below its last row.
    QPoint EmptySpace() const
    {
        return QPoint(20, List()->viewport()->height() - 5);
    }

    std::vector<std::string> PreviewLines() const { return Preview()->Lines(); }

    QString Text(const char* labelName) const { return Find<QLabel>(labelName)->text(); }

    void ClickHeader(int column)
    {
        QHeaderView* header = List()->header();
        // Aims at the middle of the section, away from the edges where a press would resize it: a
        // column at 100 that is 80 wide is clicked at 140.
        const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                           header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
    }

    std::unique_ptr<TfrmKorvelMain> window;
    std::vector<TaskDialogSetup> m_messages;
    TaskDialogButton m_answer = TaskButtonOk;

private:
    QTemporaryDir m_dir;
    std::string m_folder;
};

}  // namespace korvel::test
