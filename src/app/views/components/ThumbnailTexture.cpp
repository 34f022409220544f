#include "views/components/ThumbnailTexture.hpp"

namespace quelvo {

Glib::RefPtr<Gdk::Texture> textureOf(const ReplayThumbnail& thumbnail) {
    const auto& pixels = thumbnail.pixels();
    auto bytes = Glib::Bytes::create(pixels.data(), pixels.size() * sizeof(std::uint32_t));
    // Cairo's ARGB32 in native order is BGRA in memory on this little-endian machine.
    return Gdk::MemoryTexture::create(thumbnail.width(), thumbnail.height(),
                                      Gdk::MemoryTexture::Format::B8G8R8A8_PREMULTIPLIED, bytes,
                                      std::size_t(thumbnail.width()) * sizeof(std::uint32_t));
}

}  // namespace quelvo
