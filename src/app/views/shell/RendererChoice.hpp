#pragma once

#include <gtkmm.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// Which of GTK's renderers draws the windows. On a display whose GL is only a software
// rasterizer, GL has no buffer age, so GTK repaints every window whole on every frame and the
// moving program costs several times what cairo does. An operator's own GSK_RENDERER is kept.
class RendererChoice {
  public:
    // The display's GL renderer as GL names it ("llvmpipe (LLVM 15.0.6, 256 bits)"), or empty
    // when the display has no GL.
    using GLRendererName = std::function<std::string()>;

    // The renderer to ask GTK for, or none to leave the choice as it is. `chosen` is the
    // operator's GSK_RENDERER (null when unset); the GL is asked only when nothing was chosen.
    static std::optional<std::string> decide(const char* chosen, const GLRendererName& glRenderer);
    static bool isSoftware(std::string_view glRenderer);
    // Asks a GL context of `display`'s for its renderer; made and dropped, no window needed.
    static std::string glRendererOf(const Glib::RefPtr<Gdk::Display>& display);
    // Decides for this process and says so on standard error; call before any window is
    // realized, as GTK reads GSK_RENDERER once, for its first window.
    static void apply(const Glib::RefPtr<Gdk::Display>& display);
};

}  // namespace quelvo
