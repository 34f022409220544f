#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "model/Published.hpp"
#include "platform/Executor.hpp"
#include "platform/WorkerPool.hpp"

namespace quelvo {

// The session folders under the recordings folder, newest first. The folder may sit on a slow
// or hung mount, so it is listed on a worker; only the answer to the latest request is kept.
class RecordingList {
  public:
    static constexpr const char* sessionPrefix = "Quelvo-";

    RecordingList(Executor& main, WorkerPool& workers, std::filesystem::path recordingRoot);
    ~RecordingList();
    RecordingList(const RecordingList&) = delete;
    RecordingList& operator=(const RecordingList&) = delete;

    const Published<std::vector<std::filesystem::path>>& recordings() const { return recordings_; }

    void refreshRecordings();

    // The entries of `root` whose names begin with "Quelvo-", by name descending; empty when
    // the folder cannot be read.
    static std::vector<std::filesystem::path> sessionsIn(const std::filesystem::path& root);

  private:
    Published<std::vector<std::filesystem::path>, RecordingList> recordings_;
    Executor& main_;
    WorkerPool& workers_;
    std::filesystem::path recordingRoot_;
    std::uint64_t request_ = 0;
    // Held weakly by listings under way.
    std::shared_ptr<RecordingList> self_;
};

}  // namespace quelvo
