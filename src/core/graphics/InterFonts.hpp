#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>

namespace quelvo {

// Every still graphic draws its text in Inter. Font maps are pinned to a private fontconfig
// configuration that holds only the installed Inter faces, so what the user has installed or
// configured never changes how the program looks. When the Inter files are missing, the
// system's configuration is used and "Inter" is still asked for by family.
class InterFonts {
  public:
    static constexpr const char* family = "Inter";

    InterFonts() = delete;

    // The private configuration, made once; null when the Inter files are missing.
    static FcConfig* configuration();
    // A new Cairo font map on that configuration; the caller owns it. Font maps are not shared
    // between threads.
    static PangoFontMap* newFontMap();
    // One font map for work that draws once per process, made on first use; never freed.
    static PangoFontMap* fontMap();
    // A description of Inter at `pixels` (absolute size) and `weight`; the caller frees it.
    static PangoFontDescription* describe(double pixels, PangoWeight weight);
};

}  // namespace quelvo
