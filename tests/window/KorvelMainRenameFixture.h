#pragma once

#include "KorvelMainFixture.h"

#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <functional>

namespace korvel::test {

inline std::string Reason(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber)).toStdString();
}

inline std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

inline QString Utf(const std::string& text)
{
    return QString::fromUtf8(text);
}

// The real window renaming in a real temporary folder. The question is answered with
// m_question, every other message with OK; m_whileShown runs while a message is open,
// as the idle-time rules would in the message's own event loop.
class KorvelMainRenameTest : public KorvelMainTest {
protected:
    void SetUp() override
    {
        KorvelMainTest::SetUp();
        // Every batch and undo shows its progress window at once, however short it is:
        // the whole road runs with the progress in place.
        window->SetRunProgressDelay(std::chrono::milliseconds(0));
        TaskDialog::SetResponder([this](const TaskDialogSetup& setup) {
            m_messages.push_back(setup);
            if (m_whileShown)
                m_whileShown(setup);
            return setup.heading == QStringLiteral("Umbenennen") ? m_question : TaskButtonOk;
        });
    }

    // Makes a sub-folder with the given entries and shows it.
    void ShowFolder(const std::string& sub, const std::vector<std::string>& files,
                    const std::vector<std::string>& folders = {})
    {
        CreateFolder(sub);
        for (std::size_t i = 0; i < files.size(); ++i)
            CreateFile(sub + "/" + files[i], i + 1);  // sizes tell the files apart
        for (const std::string& folder : folders) {
            CreateFolder(sub + "/" + folder);
            CreateFile(sub + "/" + folder + "/innen.txt");
        }
        if (window->isVisible())
            ASSERT_TRUE(window->SetTreePath(Folder() + sub));
        else
            Open(sub);
    }

    std::vector<std::string> DiskNames(const std::string& sub) const
    {
        std::vector<std::string> names;
        DIR* dir = ::opendir((Folder() + sub).c_str());
        if (!dir)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        return Sorted(names);
    }

    long long SizeOf(const std::string& path) const
    {
        struct stat status {};
        return ::lstat((Folder() + path).c_str(), &status) == 0 ? status.st_size : -1;
    }

    bool IsFolder(const std::string& path) const
    {
        struct stat status {};
        return ::lstat((Folder() + path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
    }

    // A plain click on the first name, Ctrl+click on the others.
    void Select(const std::vector<std::string>& names)
    {
        ClickRow(RowOf(names.front()));
        for (std::size_t i = 1; i < names.size(); ++i)
            ClickRow(RowOf(names[i]), Qt::ControlModifier);
    }

    void SetText(const char* field, const std::string& text) { Find<QLineEdit>(field)->setText(Utf(text)); }

    // The buttons follow their actions' enabled states, which the idle-time rules set.
    void PressRename()
    {
        window->ActionListUpdate();
        QTest::mouseClick(Find<QPushButton>("bbUmbenennen"), Qt::LeftButton);
    }

    void PressUndo()
    {
        window->ActionListUpdate();
        QTest::mouseClick(Find<QPushButton>("bbZurueknehmen"), Qt::LeftButton);
    }

    void Rename(const std::vector<std::string>& names, const std::string& mask)
    {
        Select(names);
        SetText("editMaske", mask);
        PressRename();
    }

    bool UndoEnabled() const { return Action("actZuruecknehmen")->isEnabled(); }

    TaskDialogButton m_question = TaskButtonYes;
    std::function<void(const TaskDialogSetup&)> m_whileShown;
};

}  // namespace korvel::test
