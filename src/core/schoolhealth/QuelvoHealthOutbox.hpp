#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/InternetDate.hpp"
#include "base/Url.hpp"
#include "base/Uuid.hpp"
#include "health/QuelvoHealthReport.hpp"
#include "organization/QuelvoOrganizationBinding.hpp"
#include "platform/SerialQueue.hpp"
#include "platform/Task.hpp"

namespace quelvo {

// The on-disk queue of health reports waiting for delivery: one compact JSON file per entry,
// named with its upper-case UUID and ".json", in a folder of its own (0700, files 0600). Every
// call runs whole on the outbox's own serial queue, so calls never overlap; the tasks it hands
// out resume on their caller's executor.
//
// Bounded by the size of one entry, the total of the folder and the age of an entry. An entry
// that cannot be read as one (oversized, undecodable, wrongly named) is set aside in the
// sub-folder "Damaged", where it no longer counts, and removed there after 7 days, as are
// temporaries a crash left behind; links, pipes and devices are never opened and never count.
// An expired entry that cannot be deleted is skipped and counted, so that one file never stops
// the whole queue.
class QuelvoHealthOutbox {
  public:
    static constexpr std::size_t entryLimit = 20'000;
    static constexpr std::chrono::seconds longestAge{604'800};
    static constexpr const char* damagedFolder = "Damaged";
    static constexpr const char* tooLarge = "Health report is too large.";
    static constexpr const char* full =
        "Remote health queue is full. Local history is still available.";

    struct Item {
        Uuid id;
        Url server;
        QuelvoOrganizationBinding binding;
        SystemTime createdAt;
        QuelvoHealthReport report;

        // A new random id.
        Item(Url server, QuelvoOrganizationBinding binding, QuelvoHealthReport report,
             SystemTime now);
        Item(Uuid id, Url server, QuelvoOrganizationBinding binding, SystemTime createdAt,
             QuelvoHealthReport report);

        // Compact JSON, dates in whole seconds, upper-case UUIDs.
        std::string data() const;
        // The entry's file name.
        std::string fileName() const;
    };

    // Touches nothing on disk.
    QuelvoHealthOutbox(std::filesystem::path root, std::int64_t limitBytes);

    const std::filesystem::path& root() const { return root_; }

    // Throws QuelvoError (too large, full) or FileError; an entry once in place counts as
    // queued even when the folder's flush afterwards fails.
    Task<void> enqueue(Item item);
    // The deliverable entries, oldest first (then by report sequence); expired ones deleted.
    Task<std::vector<Item>> pending(SystemTime now);
    // Throws FileError, also when the entry is already gone.
    Task<void> remove(Uuid id);

    // Expired entries that could not be deleted, counted once per file, since creation.
    Task<std::int64_t> undeletableCount();

  private:
    template <class T, class F>
    Task<T> onQueue(F work);

    void write(const Item& item);
    std::vector<Item> read(SystemTime now);
    void erase(const Uuid& id);

    std::filesystem::path root_;
    std::int64_t limitBytes_;
    std::vector<std::string> undeletable_;
    // Last, so that queued work stops before the state it uses goes.
    SerialQueue queue_{"quelvo.health-outbox"};
};

template <class T, class F>
Task<T> QuelvoHealthOutbox::onQueue(F work) {
    auto start = [this, work = std::move(work)](Completion<T> done) mutable {
        queue_.post([work = std::move(work), done = std::move(done)]() mutable {
            done(OutcomeOf<F&>::of(work));
        });
    };
    co_return co_await completionOf<T>(std::move(start));
}

}  // namespace quelvo
