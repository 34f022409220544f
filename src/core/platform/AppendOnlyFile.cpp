/*
 * Makes a private file and adds records to its end, one flushed write per call. The descriptor's
 * own offset is the only state carried between calls: it stands at the end of the last whole
 * record, and a failed write puts it back there.
 */
#include "platform/AppendOnlyFile.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

AppendOnlyFile::AppendOnlyFile(FileDescriptor fd, std::filesystem::path path)
    : fd_(std::move(fd)), path_(std::move(path)) {}

AppendOnlyFile AppendOnlyFile::createNew(const std::filesystem::path& path) {
    FileDescriptor fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) throw FileError("create", path, errno);
    return AppendOnlyFile(std::move(fd), path);
}

void AppendOnlyFile::append(std::string_view bytes) {
    // Zero in a new file. If a write fails partway after 100 bytes of records, both the cut to 100
    // and the seek back are needed: ftruncate does not move the offset, and writing past the end
    // would leave a gap of zeros.
    const off_t whole = ::lseek(fd_.get(), 0, SEEK_CUR);
    if (whole < 0) throw FileError("write", path_, errno);
    try {
        AtomicFile::writeAll(fd_.get(), bytes, path_);
    } catch (const FileError&) {
        // Back to where the record began, so that the next one follows the last whole one.
        if (::ftruncate(fd_.get(), whole) != 0 || ::lseek(fd_.get(), whole, SEEK_SET) < 0) {
            throw FileError("shorten", path_, errno);
        }
        throw;
    }
    if (::fsync(fd_.get()) != 0) throw FileError("flush", path_, errno);
}

}  // namespace quelvo
