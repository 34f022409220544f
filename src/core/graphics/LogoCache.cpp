/*
 * Looks a logo up by its file, decodes it on a miss and remembers the outcome, a null image
 * included.
 */
#include "graphics/LogoCache.hpp"

#include <algorithm>

#include "base/CodedError.hpp"

namespace quelvo {

std::shared_ptr<const LogoImage> LogoCache::decoded(const std::optional<LogoFile>& file) {
    if (!file) return nullptr;
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.file == *file; });
    if (found != entries_.end()) return found->image;
    std::shared_ptr<const LogoImage> image;
    try {
        image = std::make_shared<const LogoImage>(LogoImage::decode(file->bytes()));
    } catch (const CodedError<LogoImageError>&) {
    }
    // An image without area is remembered as refused, like one that fails to decode.
    if (image && (image->width() == 0 || image->height() == 0)) image.reset();
    entries_.push_back({*file, image});
    // The oldest insertion goes first, and a hit does not renew an entry; images already handed
    // out live on through their shared pointers.
    if (entries_.size() > capacity) entries_.pop_front();
    return image;
}

}  // namespace quelvo
