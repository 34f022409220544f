/*
 * Lists session folders away from the main executor and publishes the answer back on it. A refresh
 * numbers its request, runs the static listing on a worker with a copy of the root path, and
 * assigns the result through a weak handle to the list.
 */
#include "model/RecordingList.hpp"

#include <algorithm>
#include <utility>

#include "platform/WeakOwner.hpp"

namespace quelvo {

// The empty deleter means self_ owns nothing; it exists so that a callback can tell when the list
// is gone.
RecordingList::RecordingList(Executor& main, WorkerPool& workers,
                             std::filesystem::path recordingRoot)
    : main_(main),
      workers_(workers),
      recordingRoot_(std::move(recordingRoot)),
      self_(this, [](RecordingList*) {}) {}

RecordingList::~RecordingList() = default;

std::vector<std::filesystem::path> RecordingList::sessionsIn(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> sessions;
    std::error_code error;
    std::filesystem::directory_iterator entries(root, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& entry = entries->path();
        if (entry.filename().string().starts_with(sessionPrefix)) sessions.push_back(entry);
    }
    // An error partway through drops the entries already found, so a partial list is not mistaken
    // for a full one.
    if (error) return {};
    // Names compare as text, so "Quelvo-9" comes before "Quelvo-10"; newest first holds only while
    // names sort in time order.
    std::sort(sessions.begin(), sessions.end(), [](const auto& a, const auto& b) {
        return a.filename().string() > b.filename().string();
    });
    return sessions;
}

void RecordingList::refreshRecordings() {
    ++request_;
    runOn(
        workers_, [root = recordingRoot_] { return sessionsIn(root); }, main_,
        WeakOwner<RecordingList>(self_, &RecordingList::request_)
            .bind([](RecordingList& list, Outcome<std::vector<std::filesystem::path>> listed) {
                list.recordings_.assign(listed.ok() ? std::move(listed.value())
                                                    : std::vector<std::filesystem::path>());
            }));
}

}  // namespace quelvo
