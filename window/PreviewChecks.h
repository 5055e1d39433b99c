#pragma once

#include "engine/NameChecks.h"
#include "engine/NameComposition.h"

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace korvel {

class FolderNameIndex;

// Puts every new name of the preview through the tests of Umbenennen on a thread of its
// own, so that the window composes only the rows in sight:
//
//   1. After every fill of the list, IndexFolder reads the folder's names into an index
//      (FolderNameIndex); the test against the entries already there then costs no
//      system call per name. Where the folder cannot be listed, the names are looked up
//      in it one by one, still off the window's thread.
//   2. Check tests every name of the batch (BatchNames, CheckEveryName). A new Check
//      ends the one under way: the next keystroke makes its names worthless.
//   3. checked() brings the marks to the window's thread, with the generation of the
//      preview they belong to.
//
// The rows a check walks must stay as they are until it has ended: the window calls
// Stop, which waits for that, before it changes them.
class PreviewChecks : public QObject {
    Q_OBJECT
public:
    struct Job {
        std::uint64_t generation = 0;
        RenameSettings settings;
        std::size_t count = 0;
        SelectedRowAt rows;  // called on the checks' thread
    };

    explicit PreviewChecks(QObject* parent = nullptr);
    // Ends the work under way and waits for it.
    ~PreviewChecks() override;

    // The list now shows the rows of folder, read anew.
    void IndexFolder(const std::string& folder);
    // In place of the check waiting or under way.
    void Check(Job job);
    // Ends the check waiting or under way, and waits until it no longer reads the rows.
    // Its marks never arrive.
    void Stop();

signals:
    // names is null where the check failed (no memory for the names of a huge batch).
    void checked(std::uint64_t generation, std::shared_ptr<const CheckedNames> names);

private:
    void Work();
    void BuildIndex(std::unique_lock<std::mutex>& lock);
    std::shared_ptr<const CheckedNames> Run(const Job& job);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<Job> m_job;
    bool m_running = false;
    std::atomic<bool> m_cancel = false;
    std::atomic<bool> m_quit = false;
    std::string m_folder;
    std::atomic<std::uint64_t> m_folderWanted = 0;
    std::uint64_t m_folderIndexed = 0;
    // Only the checks' thread touches the index.
    std::unique_ptr<FolderNameIndex> m_index;
    std::string m_indexFolder;
    std::thread m_thread;
};

}  // namespace korvel
