/*
 * Replaces an installed program folder by unpacking an archive into a hidden sibling folder,
 * checking the result there and then exchanging the two folders by name. The three places involved
 * are derived from root_ alone, so copies of an InstallTree agree on them. The archive must be at
 * its path before unpack runs, and unpack must succeed before switchIn, which trusts whatever
 * stands in the staging folder. The helpers either return false or throw archiveInvalid, and
 * unpack turns each false into that same error.
 */
#include "updates/InstallTree.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "updates/UpdateError.hpp"

namespace quelvo {

namespace {

[[noreturn]] void invalidArchive() {
    throw updateError(UpdateFailure::archiveInvalid);
}

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;

// Expects a normalised path: "a/../b" has by then become "b", so a ".." part that is left really
// climbs out. Whole parts are compared, so a name such as "a..b" passes.
bool isSafeMember(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return false;
    for (const auto& part : path) {
        if (part == "..") return false;
    }
    return true;
}

bool isAllowedKind(archive_entry* entry) {
    // A hard link is known by its link name rather than its file type, so it is ruled out before
    // the type is looked at.
    if (archive_entry_hardlink(entry) != nullptr) return false;
    const auto kind = archive_entry_filetype(entry);
    if (kind == AE_IFLNK) {
        const char* target = archive_entry_symlink(entry);
        return target != nullptr && !std::filesystem::path(target).is_absolute();
    }
    return kind == AE_IFREG || kind == AE_IFDIR;
}

// Nothing installed runs as another user, and only the operator may change what the program
// loads, whatever modes the archive gives.
void keepModesToTheOperator(archive_entry* entry) {
    // For example, 04775 becomes 0755 and 0666 becomes 0644.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
}

bool isWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Compares part by part, so "/opt/app2" is not within "/opt/app", as a plain text prefix test
    // would say. The folder itself counts as within.
    const auto [stop, ignored] =
        std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return stop == folder.end();
}

// Each symbolic link, followed as the system follows it (through the tree's other links too),
// ends inside the tree. Relative links only, so the tree may move to the install path.
bool linksStayWithin(const std::filesystem::path& folder) {
    std::error_code error;
    // The targets below are resolved to canonical paths, so the root must be canonical too, or a
    // link above the folder would make each comparison fail.
    const std::filesystem::path root = std::filesystem::canonical(folder, error);
    if (error) return false;
    // The iterator does not descend through links to folders, so a link is examined as an entry
    // and a loop of links cannot trap the walk.
    for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
         !error && entry != std::filesystem::recursive_directory_iterator();
         entry.increment(error)) {
        if (!entry->is_symlink(error)) continue;
        // From the link's own target, so that one pointing at nothing yet is followed as well.
        const std::filesystem::path target = std::filesystem::read_symlink(entry->path(), error);
        if (error) return false;
        const std::filesystem::path reached =
            std::filesystem::weakly_canonical(entry->path().parent_path() / target, error);
        if (error || !isWithin(reached, root)) return false;
    }
    // An iteration error ends the loop early, so it has to count as failure: the rest of the tree
    // was not looked at.
    return !error;
}

void copyData(archive* reader, archive* writer) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        // Warnings are refused as well as errors, since anything but ARCHIVE_OK may mean
        // incomplete data. The offset goes along with each block so that gaps in sparse files stay
        // in place.
        if (status != ARCHIVE_OK) invalidArchive();
        if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK) invalidArchive();
    }
}

void extractInto(const std::filesystem::path& archiveFile, const std::filesystem::path& folder) {
    Reader reader(archive_read_new(), &archive_read_free);
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), archiveFile.c_str(), 1 << 16) != ARCHIVE_OK) {
        invalidArchive();
    }
    Writer writer(archive_write_disk_new(), &archive_write_free);
    // Members are checked to be relative here and then written under `folder`, which is absolute.
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        const std::filesystem::path member =
            std::filesystem::path(archive_entry_pathname(entry)).lexically_normal();
        // The archive's own "./" entry normalises to "."; the staging folder already exists, so
        // there is nothing to create.
        if (member == ".") continue;
        if (!isSafeMember(member) || !isAllowedKind(entry)) invalidArchive();
        keepModesToTheOperator(entry);
        archive_entry_set_pathname(entry, (folder / member).c_str());
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) invalidArchive();
        copyData(reader.get(), writer.get());
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) invalidArchive();
    }
    // A truncated archive leaves a status other than ARCHIVE_EOF. Closing the writer applies
    // postponed folder modes and times, so its result counts too.
    if (status != ARCHIVE_EOF || archive_write_close(writer.get()) != ARCHIVE_OK) invalidArchive();
}

bool isProgram(const std::filesystem::path& file) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link in the program's place is not accepted.
    return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           (status.st_mode & S_IXUSR) != 0;
}

// Writes everything under `folder`'s file system to disk, `folder` included.
bool syncFileSystemOf(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = ::syncfs(descriptor) == 0 && ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

}  // namespace

InstallTree::InstallTree(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<InstallTree> InstallTree::ofExecutable(const std::filesystem::path& executable) {
    std::error_code error;
    // Resolving links first means a program started through a link elsewhere still finds its real
    // folder: "/opt/quelvo/bin/x" gives the root "/opt/quelvo".
    const std::filesystem::path resolved = std::filesystem::canonical(executable, error);
    if (error || resolved.parent_path().filename() != "bin") return std::nullopt;
    return InstallTree(resolved.parent_path().parent_path());
}

std::filesystem::path InstallTree::beside(const char* suffix) const {
    // With the root "/opt/quelvo" and the suffix ".staged" this gives "/opt/.quelvo.staged".
    return root_.parent_path() / ("." + root_.filename().string() + suffix);
}

std::filesystem::path InstallTree::staged() const {
    return beside(".staged");
}

std::filesystem::path InstallTree::download() const {
    return beside(".download");
}

void InstallTree::clearLeftovers() const {
    // Absent files are no error here, and other failures are ignored because unpack removes the
    // staging folder again and reports when it cannot.
    std::error_code ignored;
    std::filesystem::remove_all(staged(), ignored);
    std::filesystem::remove(download(), ignored);
}

void InstallTree::unpack(const std::filesystem::path& archiveFile) const {
    std::error_code error;
    std::filesystem::remove_all(staged(), error);
    // mkdir fails if the name exists, so extraction begins in a folder made just now, without
    // remains of an earlier try.
    if (error || ::mkdir(staged().c_str(), 0755) != 0) invalidArchive();
    extractInto(archiveFile, staged());
    // The sync comes last and before any switch, so that a power cut after the exchange does not
    // leave the install path naming files whose contents were not yet written.
    if (!linksStayWithin(staged()) || !isProgram(staged() / "bin" / "zorvanta-quelvo") ||
        !syncFileSystemOf(staged())) {
        invalidArchive();
    }
}

void InstallTree::switchIn() const {
    // The exchange needs both folders to exist and leaves no moment without an installed tree.
    // Afterwards staged() names the old tree, which is why that path is removed below.
    if (::renameat2(AT_FDCWD, staged().c_str(), AT_FDCWD, root_.c_str(), RENAME_EXCHANGE) != 0) {
        throw updateError(UpdateFailure::installFailed);
    }
    // Makes the exchange itself durable before the old tree is deleted. The result is not checked
    // because the new tree is already in place.
    syncFileSystemOf(root_.parent_path());
    std::error_code ignored;
    std::filesystem::remove_all(staged(), ignored);
}

void relaunchProcess(const std::filesystem::path& executable,
                     const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which must stay unchanged until execv. The
    // list ends with a null pointer, as execv requires, and a return from execv always means
    // failure.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    throw updateError(UpdateFailure::relaunchFailed);
}

}  // namespace quelvo
