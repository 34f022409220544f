/*
 * Makes real media for ReplayThumbnail to read: ffmpeg writes short movies and cairo draws a
 * still, in a temporary folder owned by the test. The good movies and the still are red on the
 * left and blue on the right, so one pixel near each edge shows both that a picture was decoded
 * and which way round it lies. Movies go through ofMovie and stills through ofStill, and one
 * colour helper judges both. Files that cannot serve have to end in an exception, not in an empty
 * thumbnail.
 */
#include "replays/ReplayThumbnail.hpp"

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {
namespace {

enum class Colour { red, blue, other };

// Pixels are packed as 0xAARRGGBB in rows of exactly width entries, without padding: at width 320,
// the point (2, 90) is index 90 * 320 + 2 = 28802. A point past the end makes at() throw.
Colour colourAt(const ReplayThumbnail& thumbnail, int x, int y) {
    const std::uint32_t pixel = thumbnail.pixels().at(std::size_t(y) * thumbnail.width() + x);
    const int red = (pixel >> 16) & 0xff;
    const int blue = pixel & 0xff;
    // The margins leave room for what lossy video and colour conversion do to pure colours:
    // 0xfffe0000 has red 254 and blue 0 and still counts as red. Green is not looked at.
    if (red > 200 && blue < 60) return Colour::red;
    if (blue > 200 && red < 60) return Colour::blue;
    return Colour::other;
}

// An empty pixel list would count as opaque, so the answer means something only beside a check of
// the size.
bool opaque(const ReplayThumbnail& thumbnail) {
    for (std::uint32_t pixel : thumbnail.pixels()) {
        if ((pixel >> 24) != 0xff) return false;
    }
    return true;
}

// A second of picture, red on its left half and blue on its right, with a tone, written as
// the recorder writes its segments: H.264 and AAC in fragmented MOV.
std::filesystem::path halvesMovie(const peers::TemporaryFolder& folder, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The red source fills the frame and the blue one, half as wide, is laid over it from the
    // middle: for 320x180, a 160x180 blue picture at x = 160.
    const std::string halfSize = std::to_string(width / 2) + "x" + std::to_string(height);
    const std::filesystem::path file = folder.path() / ("halves-" + size + ".mov");
    std::vector<std::string> arguments{
        "-f",
        "lavfi",
        "-i",
        "color=c=red:s=" + size + ":d=1:r=30[a];color=c=blue:s=" + halfSize +
            ":d=1:r=30[b];[a][b]overlay=" + std::to_string(width / 2) + ":0",
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:duration=1:sample_rate=48000"};
    // ffmpeg applies options to the next file named, so the codec and container choices have to
    // follow both inputs and precede the output path.
    for (std::string& argument : peers::recorderVideoArguments()) arguments.push_back(argument);
    for (const char* argument :
         {"-c:a", "aac", "-movflags", "frag_keyframe+empty_moov", "-f", "mov"}) {
        arguments.push_back(argument);
    }
    arguments.push_back(file.string());
    peers::runFfmpeg(arguments);
    return file;
}

TEST(ReplayThumbnail, RecorderMovieGivesItsFirstFrameFittedWithin640By360) {
    peers::TemporaryFolder folder;
    struct Case {
        // The expected size uses the smallest of 1, 640/width and 360/height as its scale: 640x720
        // gives the smallest of 1, 1 and 0.5, so 320x360.
        int width, height, thumbnailWidth, thumbnailHeight;
    };
    // The program's own size halves; a small movie is never enlarged; a tall one fits by height.
    for (const Case& c :
         {Case{1280, 720, 640, 360}, Case{320, 180, 320, 180}, Case{640, 720, 320, 360}}) {
        const std::filesystem::path movie = halvesMovie(folder, c.width, c.height);
        const ReplayThumbnail thumbnail = ReplayThumbnail::ofMovie(movie);
        EXPECT_EQ(thumbnail.width(), c.thumbnailWidth) << c.width << "x" << c.height;
        EXPECT_EQ(thumbnail.height(), c.thumbnailHeight) << c.width << "x" << c.height;
        const int middle = thumbnail.height() / 2;
        // Both samples lie a little inside the edge, columns 2 and 317 at width 320, far from the
        // seam where scaling and compression mix the colours.
        EXPECT_EQ(colourAt(thumbnail, 2, middle), Colour::red);
        EXPECT_EQ(colourAt(thumbnail, thumbnail.width() - 3, middle), Colour::blue);
        EXPECT_TRUE(opaque(thumbnail));
    }
}

// The matrix turns the picture a quarter counterclockwise on display, as ffmpeg itself shows
// it: the left half (red) comes to the bottom.
TEST(ReplayThumbnail, TurnsThePictureAsTheDisplayMatrixSays) {
    peers::TemporaryFolder folder;
    const std::filesystem::path movie = halvesMovie(folder, 320, 180);
    const std::filesystem::path turned = folder.path() / "turned.mov";
    // The stream is copied, not encoded again, so the stored frames stay 320x180 and the turn
    // exists only as metadata for the reader to apply.
    peers::runFfmpeg({"-i", movie.string(), "-c", "copy", "-metadata:s:v:0", "rotate=90", "-f",
                      "mov", turned.string()});
    const peers::ChildOutcome probe = peers::ChildProcess::run(
        {"ffprobe", "-v", "error", "-show_streams", "-select_streams", "v", turned.string()},
        std::chrono::seconds(30));
    // If ffmpeg wrote no matrix, the checks below would fail for a reason unrelated to the
    // thumbnail, so the test stops here.
    ASSERT_NE(probe.standardOutput.find("rotation=90"), std::string::npos)
        << "the matrix this test relies on: " << probe.standardOutput;

    const ReplayThumbnail thumbnail = ReplayThumbnail::ofMovie(turned);
    // The turn swaps the sides, and 180x320 already fits within 640x360, so no scaling follows.
    EXPECT_EQ(thumbnail.width(), 180);
    EXPECT_EQ(thumbnail.height(), 320);
    EXPECT_EQ(colourAt(thumbnail, 90, 3), Colour::blue);
    EXPECT_EQ(colourAt(thumbnail, 90, 316), Colour::red);
}

TEST(ReplayThumbnail, DamagedOrForeignFilesGiveNoThumbnail) {
    peers::TemporaryFolder folder;
    const std::filesystem::path movie = halvesMovie(folder, 320, 180);
    const std::string whole = folder.read(movie.filename().string());
    peers::runFfmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x64:d=1", "-c:v", "libx264", "-f",
                      "matroska", (folder.path() / "other.mkv").string()});
    const std::filesystem::path files[] = {
        folder.write("noise.mov", std::string(4096, '\x5a')),
        folder.write("empty.mov", ""),
        // The header alone: no picture data follows it.
        folder.write("cut.mov", whole.substr(0, 1200)),
        // Not a format replays come in, whatever its name says.
        folder.path() / "other.mkv",
        folder.path() / "missing.mov",
    };
    for (const std::filesystem::path& file : files) {
        EXPECT_THROW(ReplayThumbnail::ofMovie(file), ReplayThumbnailError) << file;
    }
}

TEST(ReplayThumbnail, StillIsReadAsItIs) {
    peers::TemporaryFolder folder;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1280, 720);
    cairo_t* cairo = cairo_create(surface);
    cairo_set_source_rgb(cairo, 1, 0, 0);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0, 0, 1);
    cairo_rectangle(cairo, 640, 0, 640, 720);
    cairo_fill(cairo);
    // The surface keeps its own reference count, so it outlives the context and can still be
    // written out below.
    cairo_destroy(cairo);
    const std::filesystem::path still = folder.path() / "Still-1.png";
    ASSERT_EQ(cairo_surface_write_to_png(surface, still.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    const ReplayThumbnail thumbnail = ReplayThumbnail::ofStill(still);
    // A still keeps its full size, where a movie of 1280x720 would come out as 640x360.
    EXPECT_EQ(thumbnail.width(), 1280);
    EXPECT_EQ(thumbnail.height(), 720);
    EXPECT_EQ(colourAt(thumbnail, 10, 360), Colour::red);
    EXPECT_EQ(colourAt(thumbnail, 1270, 360), Colour::blue);

    EXPECT_ANY_THROW(ReplayThumbnail::ofStill(folder.write("Still-2.png", "not a picture")));
    // Over the 5 MiB every drawn picture is held to, it is not even read.
    EXPECT_ANY_THROW(
        ReplayThumbnail::ofStill(folder.write("Still-3.png", std::string(6 << 20, '\0'))));
}

}  // namespace
}  // namespace quelvo
