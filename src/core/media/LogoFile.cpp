/*
 * Shares one immutable copy of the bytes; equality compares pointers before contents.
 */
#include "media/LogoFile.hpp"

namespace quelvo {

LogoFile::LogoFile(Bytes bytes) : bytes_(std::make_shared<const Bytes>(std::move(bytes))) {}

bool operator==(const LogoFile& a, const LogoFile& b) {
    return a.bytes_ == b.bytes_ || *a.bytes_ == *b.bytes_;
}

}  // namespace quelvo
