/*
 * Asks the display's GL for its name through a short-lived context and, if that is a software
 * rasterizer, sets GSK_RENDERER to cairo for this process. The decision itself is kept apart from
 * GL and the environment, which are passed in.
 */
#include "views/shell/RendererChoice.hpp"

#include <epoxy/gl.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace quelvo {

namespace {

constexpr const char* cairo = "cairo";

// What Mesa's software rasterizers call themselves (zink over lavapipe names llvmpipe too).
constexpr std::array<std::string_view, 3> softwareNames = {"llvmpipe", "softpipe",
                                                           "Software Rasterizer"};

}  // namespace

std::optional<std::string> RendererChoice::decide(const char* chosen,
                                                  const GLRendererName& glRenderer) {
    // A variable that is set but empty counts as no choice.
    if (chosen && *chosen) return std::nullopt;
    if (!isSoftware(glRenderer())) return std::nullopt;
    return cairo;
}

// Looks for a part of the name, with case mattering: "llvmpipe (LLVM 15.0.6, 256 bits)" matches.
// An empty name, from a display without GL, does not, so GTK's own choice stands.
bool RendererChoice::isSoftware(std::string_view glRenderer) {
    for (std::string_view name : softwareNames) {
        if (glRenderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

std::string RendererChoice::glRendererOf(const Glib::RefPtr<Gdk::Display>& display) {
    GError* error = nullptr;
    GdkGLContext* context = gdk_display_create_gl_context(display->gobj(), &error);
    if (context && gdk_gl_context_realize(context, &error)) {
        gdk_gl_context_make_current(context);
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // Copied while the context is current, as the string belongs to GL.
        std::string renderer = name ? name : "";
        gdk_gl_context_clear_current();
        g_object_unref(context);
        return renderer;
    }
    if (context) g_object_unref(context);
    g_clear_error(&error);
    return {};
}

void RendererChoice::apply(const Glib::RefPtr<Gdk::Display>& display) {
    std::string glRenderer;
    const auto choice = decide(std::getenv("GSK_RENDERER"), [&] {
        // Kept outside the lambda because decide() returns only the choice and the message below
        // names the GL too.
        glRenderer = glRendererOf(display);
        return glRenderer;
    });
    if (!choice) return;
    ::setenv("GSK_RENDERER", choice->c_str(), 1);
    std::fprintf(stderr,
                 "The display's GL is software only (%s): the windows are drawn with %s "
                 "(GSK_RENDERER chooses another).\n",
                 glRenderer.c_str(), choice->c_str());
}

}  // namespace quelvo
