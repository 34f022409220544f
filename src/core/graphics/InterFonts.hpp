#pragma once

#include <pango/pango.h>

namespace quelvo {

// Every still graphic draws its text in Inter. The font map is pinned to a private fontconfig
// configuration that holds only the installed Inter faces, so what the user has installed or
// configured never changes how the program looks. When the Inter folder is missing, the
// system's configuration is used and "Inter" is still asked for by family.
class InterFonts {
  public:
    static constexpr const char* family = "Inter";

    InterFonts() = delete;

    // One font map for the whole process, made on first use; it is never freed.
    static PangoFontMap* fontMap();

    // A description of Inter at `pixels` (absolute size) and `weight`.
    static PangoFontDescription* describe(double pixels, PangoWeight weight);
};

}  // namespace quelvo
