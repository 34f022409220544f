#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "app/views/shell/DisplayGL.hpp"
#include "views/shell/RendererChoice.hpp"

namespace quelvo::shell_test {
namespace {

// What GL renderers call themselves, software or not; hardware names may name LLVM too.
TEST(RendererChoiceTest, OnlySoftwareRasterizersReadAsSoftware) {
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1650/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(RendererChoice::isSoftware(each.glRenderer), each.software) << each.glRenderer;
    }
}

// Cairo only where the operator chose nothing and the GL is software; a choice is never asked
// past, so it costs no GL context either.
TEST(RendererChoiceTest, CairoOnlyForSoftwareGLWithoutTheOperatorsChoice) {
    const struct {
        const char* chosen;
        const char* glRenderer;
        std::optional<std::string> decided;
        bool glAsked;
    } cases[] = {
        {nullptr, "llvmpipe (LLVM 15.0.6, 256 bits)", "cairo", true},
        {"", "llvmpipe (LLVM 15.0.6, 256 bits)", "cairo", true},
        {"gl", "llvmpipe (LLVM 15.0.6, 256 bits)", std::nullopt, false},
        {"vulkan", "softpipe", std::nullopt, false},
        {nullptr, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", std::nullopt, true},
        {nullptr, "", std::nullopt, true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(std::string(each.chosen ? each.chosen : "(unset)") + " on " + each.glRenderer);
        bool asked = false;
        EXPECT_EQ(RendererChoice::decide(each.chosen,
                                         [&] {
                                             asked = true;
                                             return std::string(each.glRenderer);
                                         }),
                  each.decided);
        EXPECT_EQ(asked, each.glAsked);
    }
}

// The test session's virtual display has only Mesa's software GL.
TEST(RendererChoiceTest, TheVirtualDisplaysGLReadsAsSoftware) {
    if (glSwitchedOff()) GTEST_SKIP() << "GL is switched off here";
    view_test::startGtk();
    const std::string glRenderer = RendererChoice::glRendererOf(Gdk::Display::get_default());
    EXPECT_TRUE(RendererChoice::isSoftware(glRenderer)) << glRenderer;
}

}  // namespace
}  // namespace quelvo::shell_test
