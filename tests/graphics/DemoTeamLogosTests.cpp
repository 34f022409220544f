#include "graphics/DemoTeamLogos.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "media/LogoImage.hpp"

namespace quelvo {
namespace {

struct Rgba {
    unsigned r, g, b, a;
};

// The pixel at (x, y) counted from the bottom left, as the crest is laid out.
Rgba pixelAt(const LogoImage& image, unsigned x, unsigned y) {
    const std::uint32_t p = image.pixels()[(image.height() - 1 - y) * image.width() + x];
    return {p >> 16 & 0xff, p >> 8 & 0xff, p & 0xff, p >> 24};
}

bool near(Rgba pixel, std::uint32_t rgb) {
    const auto close = [](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= 2; };
    return pixel.a == 255 && close(pixel.r, rgb >> 16) && close(pixel.g, rgb >> 8 & 0xff) &&
           close(pixel.b, rgb & 0xff);
}

std::size_t whitePixels(const LogoImage& image) {
    std::size_t count = 0;
    for (std::uint32_t p : image.pixels()) count += p == 0xffffffffu;
    return count;
}

TEST(DemoTeamLogos, DrawsTwoShieldCrests) {
    struct Case {
        const std::optional<LogoFile>& png;
        std::uint32_t fill;
        std::uint32_t edge;
    } const cases[] = {
        {DemoTeamLogos::home(), 0x17365D, 0xF0B429},
        {DemoTeamLogos::away(), 0x4EA2DA, 0x17365D},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.png.has_value());
        EXPECT_EQ(LogoImage::inspect(c.png->bytes()),
                  (LogoImage::Header{LogoImage::Format::png, 256, 256}));
        const LogoImage image = LogoImage::decode(c.png->bytes());
        // Outside the shield: transparent, in the corners and beside the point.
        for (auto [x, y] : {std::pair{2u, 2u}, {253u, 253u}, {2u, 250u}, {40u, 30u}}) {
            EXPECT_EQ(pixelAt(image, x, y).a, 0u) << x << "," << y;
        }
        // Inside, away from the letter: the fill.
        EXPECT_TRUE(near(pixelAt(image, 45, 210), c.fill));
        EXPECT_TRUE(near(pixelAt(image, 128, 45), c.fill));
        // On the outline: the edge colour, 12 pixels wide around the top line at y 230.
        for (unsigned y : {225u, 230u, 235u})
            EXPECT_TRUE(near(pixelAt(image, 128, y), c.edge)) << y;
        EXPECT_TRUE(near(pixelAt(image, 22, 230), c.edge));
        // The white letter stands between the baseline at 60 and the top of the shield.
        std::size_t below = 0;
        for (unsigned y = 0; y < 55; ++y) {
            for (unsigned x = 0; x < 256; ++x)
                below += pixelAt(image, x, y).r == 255 && pixelAt(image, x, y).b == 255;
        }
        EXPECT_EQ(below, 0u);
        EXPECT_GT(whitePixels(image), 3000u);
    }
    EXPECT_NE(*DemoTeamLogos::home(), *DemoTeamLogos::away());
}

TEST(DemoTeamLogos, CentresTheLetter) {
    const LogoImage image = LogoImage::decode(DemoTeamLogos::home()->bytes());
    // The stem of the T: white in the middle column, fill just beside the bar's ends.
    EXPECT_TRUE(near(pixelAt(image, 128, 90), 0xFFFFFF));
    unsigned left = 256;
    unsigned right = 0;
    for (unsigned x = 0; x < 256; ++x) {
        for (unsigned y = 60; y < 215; ++y) {
            if (near(pixelAt(image, x, y), 0xFFFFFF)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, 128, 6);
}

TEST(DemoTeamLogos, DrawsOnceForEveryThread) {
    std::vector<const LogoFile*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &*DemoTeamLogos::away(); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const LogoFile* logo : seen) EXPECT_EQ(logo, &*DemoTeamLogos::away());
}

}  // namespace
}  // namespace quelvo
