/*
 * Opens, checks and maps the file in the constructor and unmaps it in the destructor. The
 * descriptor is local to the constructor, since a mapping stays valid after its descriptor is
 * closed.
 */
#include "platform/MappedFile.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileDescriptor.hpp"
#include "platform/FileError.hpp"

namespace quelvo {

MappedFile::MappedFile(const std::filesystem::path& file, std::uintmax_t maximumBytes) {
    const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!descriptor.valid()) throw FileError("open", file, errno);
    struct stat status {};
    // Asked of the open descriptor, not the path, so type and size belong to the file being mapped
    // even if the path is replaced meanwhile.
    if (::fstat(descriptor.get(), &status) != 0) throw FileError("stat", file, errno);
    if (!S_ISREG(status.st_mode)) throw FileError("map", file, EINVAL);
    if (std::uintmax_t(status.st_size) > maximumBytes) throw FileError("map", file, EFBIG);
    // An empty file has nothing to map.
    if (status.st_size == 0) return;
    void* mapped =
        ::mmap(nullptr, std::size_t(status.st_size), PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
    if (mapped == MAP_FAILED) throw FileError("map", file, errno);
    data_ = static_cast<const std::uint8_t*>(mapped);
    size_ = std::size_t(status.st_size);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace quelvo
