#pragma once

#include <memory>

#include "base/ByteEncoding.hpp"

namespace quelvo {

// An encoded logo file (PNG or JPEG bytes as received) held by shared immutable reference: the
// boards, banners and break screens that carry it are copied on every score update and every
// hand-over to the engine, and none of those copies may copy the bytes.
class LogoFile {
  public:
    explicit LogoFile(Bytes bytes);

    const Bytes& bytes() const { return *bytes_; }

    // Byte for byte; the same file compares without reading its bytes.
    friend bool operator==(const LogoFile& a, const LogoFile& b);

  private:
    std::shared_ptr<const Bytes> bytes_;
};

}  // namespace quelvo
