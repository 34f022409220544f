#pragma once

#include <gtkmm.h>

#include "replays/ReplayThumbnail.hpp"

namespace quelvo {

// A texture over a copy of the thumbnail's pixels.
Glib::RefPtr<Gdk::Texture> textureOf(const ReplayThumbnail& thumbnail);

}  // namespace quelvo
