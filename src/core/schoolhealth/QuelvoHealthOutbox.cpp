/*
 * Keeps health reports as files until they are delivered. The public calls post their work to the
 * serial queue, where write, read and erase do the disk work one at a time and so need no lock.
 * write checks the limits before it adds an entry. read makes one pass over the folder with a
 * Reading, which returns the good entries in order and clears away expired, damaged and leftover
 * files as it goes. An entry stays on disk until remove is called for it or it expires, so a
 * caller removes it only once it is done with it.
 */
#include "schoolhealth/QuelvoHealthOutbox.hpp"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "base/JsonReader.hpp"
#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "health/HealthJson.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"

namespace quelvo {

namespace {

constexpr std::string_view extension = ".json";

// A UUID of either case, then ".json".
bool hasEntryName(const std::string& name) {
    // The length is tested first, 36 + 5 = 41 characters, so the UUID must fill everything before
    // the extension.
    return name.size() == 36 + extension.size() && name.ends_with(extension) &&
           Uuid::parse(std::string_view(name).substr(0, 36)).has_value();
}

struct DecodedItem {
    Uuid id;
    std::string server;
    QuelvoOrganizationBinding binding;
    SystemTime createdAt;
    QuelvoHealthReport report;
};

// None means the bytes are no entry: broken JSON, a missing or mistyped field, or a server that is
// no URL. readEntry then sets the file aside.
std::optional<QuelvoHealthOutbox::Item> decodeItem(const std::string& bytes) {
    try {
        const JsonObjectReader object = parseJsonObject(bytes, QuelvoHealthOutbox::entryLimit);
        const auto server = Url::parse(object.required<std::string>("server"));
        if (!server) return std::nullopt;
        return QuelvoHealthOutbox::Item(object.required<Uuid>("id"), *server,
                                        object.required<QuelvoOrganizationBinding>("binding"),
                                        object.required<SystemTime>("createdAt"),
                                        object.required<QuelvoHealthReport>("report"));
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

// Whether anything, a link included, has that name; none when it cannot be told.
bool somethingAt(const std::filesystem::path& path) {
    try {
        return Folder::entryAt(path).has_value();
    } catch (const FileError&) {
        return false;
    }
}

}  // namespace

QuelvoHealthOutbox::Item::Item(Url server, QuelvoOrganizationBinding binding,
                               QuelvoHealthReport report, SystemTime now)
    : Item(Uuid::random(), std::move(server), binding, now, std::move(report)) {}

QuelvoHealthOutbox::Item::Item(Uuid id, Url server, QuelvoOrganizationBinding binding,
                               SystemTime createdAt, QuelvoHealthReport report)
    : id(id),
      server(std::move(server)),
      binding(binding),
      createdAt(createdAt),
      report(std::move(report)) {}

// The keys must match those decodeItem asks for. If a name changed on one side only, entries
// already on disk would be taken for damaged.
std::string QuelvoHealthOutbox::Item::data() const {
    nlohmann::ordered_json json;
    json["id"] = id.upperText();
    json["server"] = healthjson::text(server.text());
    json["binding"] = nlohmann::ordered_json(toJson(binding));
    json["createdAt"] = healthjson::date(createdAt);
    json["report"] = toJson(report);
    return writeJson(json);
}

std::string QuelvoHealthOutbox::Item::fileName() const {
    return id.upperText() + std::string(extension);
}

QuelvoHealthOutbox::QuelvoHealthOutbox(std::filesystem::path root, std::int64_t limitBytes)
    : root_(std::move(root)), limitBytes_(limitBytes) {}

Task<void> QuelvoHealthOutbox::enqueue(Item item) {
    // The item moves into the work itself, as the queue may run it after this call's own argument
    // is gone.
    return onQueue<void>([this, item = std::move(item)] { write(item); });
}

Task<std::vector<QuelvoHealthOutbox::Item>> QuelvoHealthOutbox::pending(SystemTime now) {
    return onQueue<std::vector<Item>>([this, now] { return read(now); });
}

Task<void> QuelvoHealthOutbox::remove(Uuid id) {
    return onQueue<void>([this, id] { erase(id); });
}

Task<std::int64_t> QuelvoHealthOutbox::undeletableCount() {
    // Read on the queue because Reading adds to this list there.
    return onQueue<std::int64_t>([this] { return static_cast<std::int64_t>(undeletable_.size()); });
}

namespace {

// The entry files that count toward the budget: regular files named like entries.
std::uint64_t queuedBytes(const Folder& folder) {
    std::uint64_t total = 0;
    for (const FolderEntry& entry : folder.list()) {
        if (entry.kind == FolderEntry::Kind::regular && hasEntryName(entry.name)) {
            total += entry.size;
        }
    }
    return total;
}

}  // namespace

void QuelvoHealthOutbox::write(const Item& item) {
    const std::string bytes = item.data();
    // An entry that is too large is refused before the folder is created or touched.
    if (bytes.size() > entryLimit) throw QuelvoError(tooLarge);
    Folder::makePrivatePath(root_);
    const Folder folder = Folder::open(root_);
    // Nothing older is dropped to make room. An entry that fills the budget exactly still fits:
    // with a limit of 1,000,000 and 990,000 queued, 10,000 bytes pass and 10,001 do not. As both
    // the sum and the write run on the queue, no other enqueue can take the room in between.
    if (queuedBytes(folder) + bytes.size() > static_cast<std::uint64_t>(limitBytes_)) {
        throw QuelvoError(full);
    }
    const std::filesystem::path target = root_ / item.fileName();
    try {
        AtomicFile::write(target, bytes, 0600);
    } catch (const FileError&) {
        // Only the folder's flush fails after the rename: the entry is queued all the same, and
        // calling it lost would make the caller queue the same report twice.
        if (!somethingAt(target)) throw;
    }
}

namespace {

// One pass over the folder. It holds references to the outbox's root and list of undeletable
// names, so it must not outlive the call to read that creates it.
class Reading {
  public:
    Reading(const std::filesystem::path& root, SystemTime now,
            std::vector<std::string>& undeletable)
        : root_(root), now_(now), undeletable_(undeletable) {}

    std::vector<QuelvoHealthOutbox::Item> run() {
        // Before the first write there is no folder, which means an empty queue and not an error.
        if (!somethingAt(root_)) return {};
        const Folder folder = Folder::open(root_);
        std::vector<QuelvoHealthOutbox::Item> items;
        for (const FolderEntry& entry : folder.list()) {
            if (entry.kind != FolderEntry::Kind::regular) continue;
            if (entry.name.starts_with(".")) removeIfStale(folder, entry);
            if (!hasEntryName(entry.name)) continue;
            if (auto item = readEntry(folder, entry)) items.push_back(std::move(*item));
        }
        // Stored dates have whole seconds, so reports made within the same second tie on createdAt
        // and the sequence puts them in order.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
            if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
            return a.report.sequence < b.report.sequence;
        });
        sweepDamaged();
        return items;
    }

  private:
    std::optional<QuelvoHealthOutbox::Item> readEntry(const Folder& folder,
                                                      const FolderEntry& entry) {
        std::optional<QuelvoHealthOutbox::Item> item;
        try {
            item = decodeItem(folder.readFile(entry.name, QuelvoHealthOutbox::entryLimit));
        } catch (const FileError& error) {
            // Changed into something else since the listing: looked at again next time.
            if (error.errorNumber() != EFBIG) return std::nullopt;
        }
        // The name must equal the one its own id gives. A copy under another UUID, or a name in
        // lower case, passes hasEntryName but is set aside here, since erase could not find it by
        // its id.
        if (!item || item->fileName() != entry.name) {
            setAside(folder, entry.name);
            return std::nullopt;
        }
        // The age is known only after decoding. An entry exactly 604,800 seconds old is still
        // returned.
        if (now_ - item->createdAt > QuelvoHealthOutbox::longestAge) {
            expire(folder, entry.name);
            return std::nullopt;
        }
        return item;
    }

    void expire(const Folder& folder, const std::string& name) {
        try {
            folder.remove(name);
            return;
        } catch (const FileError& error) {
            // A file that is already gone counts as deleted.
            if (error.errorNumber() == ENOENT) return;
        }
        // A file that fails again on each read is listed once, so the count is of files and not of
        // attempts.
        if (std::find(undeletable_.begin(), undeletable_.end(), name) == undeletable_.end()) {
            undeletable_.push_back(name);
        }
    }

    // Out of the budget and out of the way; a file that cannot be moved stays where it is.
    void setAside(const Folder& folder, const std::string& name) {
        const std::filesystem::path damaged = root_ / QuelvoHealthOutbox::damagedFolder;
        try {
            Folder::makePrivate(damaged);
            folder.moveTo(name, Folder::open(damaged));
        } catch (const FileError&) {
            // Looked at again on the next read.
        }
    }

    void sweepDamaged() {
        const std::filesystem::path damaged = root_ / QuelvoHealthOutbox::damagedFolder;
        if (!somethingAt(damaged)) return;
        try {
            const Folder folder = Folder::open(damaged);
            for (const FolderEntry& entry : folder.list()) {
                if (entry.kind != FolderEntry::Kind::directory) removeIfStale(folder, entry);
            }
        } catch (const FileError&) {
            // What is set aside is never worth a failed delivery.
        }
    }

    // Set-aside entries, and temporaries a crash left behind mid-write, once a week old.
    void removeIfStale(const Folder& folder, const FolderEntry& entry) const {
        // Goes by the file's modification time, because these files have no createdAt that could
        // be relied on.
        if (now_ - entry.modified <= QuelvoHealthOutbox::longestAge) return;
        try {
            folder.remove(entry.name);
        } catch (const FileError&) {
            // Tried again on the next read.
        }
    }

    const std::filesystem::path& root_;
    SystemTime now_;
    std::vector<std::string>& undeletable_;
};

}  // namespace

std::vector<QuelvoHealthOutbox::Item> QuelvoHealthOutbox::read(SystemTime now) {
    return Reading(root_, now, undeletable_).run();
}

void QuelvoHealthOutbox::erase(const Uuid& id) {
    // Must build the same name as Item::fileName, or delivered entries would stay queued.
    Folder::open(root_).remove(id.upperText() + std::string(extension));
}

}  // namespace quelvo
