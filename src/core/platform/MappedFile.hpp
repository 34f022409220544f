#pragma once

#include <filesystem>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// A whole file mapped read-only into memory, for work that needs every byte at once without a
// copy on the heap; unmapped when it goes out of scope. The file must not shrink meanwhile.
class MappedFile {
  public:
    // Throws FileError when the file cannot be opened or mapped, or is larger than `maximumBytes`.
    MappedFile(const std::filesystem::path& file, std::uintmax_t maximumBytes);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    ByteView bytes() const { return {data_, size_}; }

  private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace quelvo
