/*
 * Lists the session folders under a recording root and moves one to the Trash when nothing speaks
 * against it. Listing and trashing share one inspection, which reads a folder's manifest, checks
 * its segment files, walks its whole tree and settles on at most one reason for protection. The
 * manifest hash and byte total it leaves in the result are what a later trash request is compared
 * with. No state is kept between calls; the caller hands back the StoredBroadcast it was shown.
 */
#include "outputs/RecordingStorage.hpp"

#include <algorithm>
#include <system_error>

#include "base/LinuxPlaces.hpp"
#include "base/QuelvoError.hpp"
#include "base/Sha256.hpp"
#include "outputs/RecordingManifest.hpp"
#include "platform/FileDates.hpp"
#include "platform/FileError.hpp"
#include "platform/Folder.hpp"
#include "platform/Trash.hpp"

namespace quelvo::RecordingStorage {

namespace {

const std::string unrecognized = "Unrecognized session — review in " + linuxPlaces::fileManager;
const char* const unfinished = "Unfinished recording — protected";
const char* const incompleteSegments = "Incomplete segments — protected";
const char* const badSegmentFiles = "Missing or unrecognized recording files — protected";
const std::string linkedFile = "Contains a linked file — review in " + linuxPlaces::fileManager;
const char* const walkIncomplete = "Could not inspect all files — protected";
const char* const trashRefusal =
    "This recording changed or is protected. Refresh Storage and review it again.";

// Works on the text of the path alone after making it absolute, so links are not resolved. A
// trailing slash leaves an empty last component, which is cut off: otherwise the parent_path of
// "/rec/a/" would be "/rec/a" rather than "/rec", and the comparison in inspect would fail.
std::filesystem::path standardized(const std::filesystem::path& path) {
    auto normal = std::filesystem::absolute(path).lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
        normal = normal.parent_path();
    }
    return normal;
}

// Gives the first objection found, or nothing when the manifest itself allows trashing. The two
// states a recorder leaves besides "complete", "recording" and "error", both count as unfinished.
std::optional<std::string> reasonOf(const std::optional<RecordingManifest>& manifest) {
    if (!manifest || manifest->schemaVersion != RecordingManifest::currentSchemaVersion) {
        return unrecognized;
    }
    if (manifest->state != "complete") return unfinished;
    // all_of is true for an empty list, so a manifest without segments has to be ruled out
    // separately.
    const bool whole =
        !manifest->segments.empty() &&
        std::all_of(manifest->segments.begin(), manifest->segments.end(),
                    [](const auto& segment) { return segment.completed && !segment.error; });
    return whole ? std::nullopt : std::optional<std::string>(incompleteSegments);
}

bool segmentFilesPresent(const Folder& session, const RecordingManifest& manifest) {
    return std::all_of(
        manifest.segments.begin(), manifest.segments.end(), [&](const auto& segment) {
            // The name comes from the manifest, so one with a slash is refused before it is looked
            // up: "program-/../x.mov" would pass both the prefix and the suffix test.
            const std::string& file = segment.file;
            return file.find('/') == std::string::npos && file.starts_with("program-") &&
                   file.ends_with(".mov") && session.entry(file).has_value();
        });
}

struct Walk {
    std::int64_t bytes = 0;
    bool linked = false;
    bool incomplete = false;
};

// Adds to one result through the whole recursion, so a FileError thrown at some depth leaves the
// bytes counted up to then in place. A link is noted but not entered, which keeps the walk inside
// the session folder.
void walk(const Folder& folder, Walk& result) {
    for (const auto& entry : folder.list()) {
        switch (entry.kind) {
            case FolderEntry::Kind::symbolicLink:
                result.linked = true;
                break;
            case FolderEntry::Kind::regular:
                result.bytes += std::int64_t(entry.size);
                break;
            case FolderEntry::Kind::directory:
                walk(folder.folder(entry.name), result);
                break;
            case FolderEntry::Kind::other:
                break;
        }
    }
}

std::optional<std::string> readManifest(const Folder& session) {
    const auto entry = session.entry(std::string(manifestFileName));
    // A link named like the manifest is turned down here by its kind. The size limit is passed to
    // the read as well, because the file can grow after its entry was taken.
    if (!entry || entry->kind != FolderEntry::Kind::regular ||
        entry->size > RecordingManifest::maximumBytes) {
        return std::nullopt;
    }
    try {
        return session.readFile(std::string(manifestFileName), RecordingManifest::maximumBytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The root is the program's own folder and may be reached through a link; nothing below it is.
Folder openRoot(const std::filesystem::path& root) {
    return Folder::open(std::filesystem::canonical(root));
}

// Returns nothing for what is no session folder of this root, and throws when the folder is gone.
// A damaged or unreadable manifest is no failure: the folder is still reported, with a reason for
// protection.
std::optional<StoredBroadcast> inspect(const std::filesystem::path& folder,
                                       const std::filesystem::path& root,
                                       const Folder& rootFolder) {
    // Only direct children pass: with the root "/rec", the folder "/rec/a/b" has the parent
    // "/rec/a" and is turned down.
    if (standardized(folder).parent_path() != standardized(root)) return std::nullopt;
    const std::string name = standardized(folder).filename().string();
    const auto entry = rootFolder.entry(name);
    if (!entry) throw FileError("inspect", folder, ENOENT);
    if (entry->kind != FolderEntry::Kind::directory) return std::nullopt;
    const Folder session = rootFolder.folder(name);

    StoredBroadcast broadcast;
    broadcast.folder = folder;
    const auto bytes = readManifest(session);
    std::optional<RecordingManifest> manifest;
    if (bytes) {
        try {
            manifest = RecordingManifest::decode(*bytes);
        } catch (const std::exception&) {
            manifest.reset();
        }
    }
    // From here on each check that objects replaces the reason before it, so their order ranks
    // them: an unfinished recording that also contains a link is shown as linked, and a failed
    // walk outranks the rest.
    broadcast.protectedReason = reasonOf(manifest);
    if (manifest && !segmentFilesPresent(session, *manifest)) {
        broadcast.protectedReason = badSegmentFiles;
    }

    Walk result;
    try {
        walk(session, result);
    } catch (const FileError&) {
        result.incomplete = true;
    }
    broadcast.bytes = result.bytes;
    if (result.linked) broadcast.protectedReason = linkedFile;
    if (result.incomplete) broadcast.protectedReason = walkIncomplete;

    // Taken from the raw bytes, so a manifest that was read but could not be decoded has a hash
    // too.
    broadcast.manifestHash = bytes ? sha256Hex(*bytes) : std::string();
    broadcast.title = manifest && manifest->game ? manifest->game->title : name;
    // The earliest time there is puts a folder without a known date at the end of the newest-first
    // list.
    broadcast.createdAt =
        manifest ? manifest->createdAt : creationTime(folder).value_or(SystemTime::min());
    return broadcast;
}

}  // namespace

std::vector<StoredBroadcast> inventory(const std::filesystem::path& root) {
    std::error_code missing;
    if (!std::filesystem::exists(root, missing)) return {};
    std::vector<StoredBroadcast> broadcasts;
    const Folder rootFolder = openRoot(root);
    for (const auto& entry : rootFolder.list()) {
        if (entry.name.starts_with('.') || !entry.name.starts_with(sessionFolderPrefix)) continue;
        if (auto broadcast = inspect(root / entry.name, root, rootFolder)) {
            broadcasts.push_back(std::move(*broadcast));
        }
    }
    // Stable, so folders with the same creation time keep the order in which the root listed them.
    std::stable_sort(broadcasts.begin(), broadcasts.end(),
                     [](const auto& a, const auto& b) { return a.createdAt > b.createdAt; });
    return broadcasts;
}

// The shown copy is tested first, which refuses a foreign name or a protected entry without
// touching the disk. Then the folder is inspected again, since it may have changed after the list
// was made.
void validateForTrash(const StoredBroadcast& shown, const std::filesystem::path& root) {
    if (!shown.folder.filename().string().starts_with(sessionFolderPrefix) ||
        shown.protectedReason) {
        throw QuelvoError(trashRefusal);
    }
    const auto fresh = inspect(shown.folder, root, openRoot(root));
    if (!fresh || fresh->protectedReason || fresh->manifestHash != shown.manifestHash ||
        fresh->bytes != shown.bytes) {
        throw QuelvoError(trashRefusal);
    }
}

void moveToTrash(const StoredBroadcast& shown, const std::filesystem::path& root) {
    // Must come first: it throws on refusal, and the folder then stays where it is.
    validateForTrash(shown, root);
    Trash::move(shown.folder);
}

}  // namespace quelvo::RecordingStorage
