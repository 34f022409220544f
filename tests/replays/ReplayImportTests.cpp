/*
 * Checks what the importer makes of movies and pictures, and what it refuses and with which
 * message. Sources are made by the ffmpeg command line or written byte by byte into one temporary
 * folder, and conversion writes into a "Replays" folder under another, so a test can see that a
 * refusal left nothing behind. Results are read back with ffprobe, through decoded pixels, or by
 * loading the still. Sample points lie just inside and just outside the expected picture edges,
 * which pins the scaling and the centring.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/ChildProcess.hpp"
#include "peers/MediaProbe.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/ManualExecutor.hpp"
#include "replays/ReplayImporter.hpp"
#include "replays/StillImage.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Compared word for word with the thrown message. It covers unreadable and empty sources as well
// as movies that are too long.
constexpr const char* replayLength =
    "Choose a video longer than 0 and no more than 30 seconds. The current clip is unchanged.";
constexpr const char* invalidImage =
    "Choose a valid, non-animated JPG or PNG image. The current selection is unchanged.";

// Plain ints rather than bytes, so that differences can be negative and `Picture::at` can return a
// colour outside the byte range.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Each channel may be off by up to 39, which absorbs the losses of video coding and colour
// conversion. The test colours stay distinct: green's 128 is too far from black's 0.
bool near(Rgb seen, Rgb expected) {
    return std::abs(seen.r - expected.r) < 40 && std::abs(seen.g - expected.g) < 40 &&
           std::abs(seen.b - expected.b) < 40;
}

// GoogleTest uses this to print the colours when an EXPECT_PRED2 fails.
std::ostream& operator<<(std::ostream& out, Rgb colour) {
    return out << "rgb(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

const Rgb black{0, 0, 0};
const Rgb red{255, 0, 0};
const Rgb blue{0, 0, 255};
// ffmpeg's colour named "green" is this half-bright one, not 0, 255, 0.
const Rgb green{0, 128, 0};

// One 1280x720 picture of a movie or still, read back by ffmpeg.
class Picture {
  public:
    // `frame` counts from 0, so the default is the sixth picture. The comma inside `eq` is escaped
    // because a bare one would end the filter. A movie with too few pictures gives too few bytes,
    // which `at` then answers with an impossible colour.
    static Picture of(const fs::path& file, int frame = 5) {
        const auto decoded =
            peers::ChildProcess::run({"ffmpeg", "-v", "error", "-i", "file:" + file.string(), "-vf",
                                      "select=eq(n\\," + std::to_string(frame) + ")", "-frames:v",
                                      "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                                     60s);
        EXPECT_TRUE(decoded.exit.succeeded()) << decoded.standardError;
        return Picture(decoded.standardOutput);
    }
    // Pixels lie row by row, three bytes each, without padding: (640, 100) starts at (100 * 1280 +
    // 640) * 3 = 385920. `x` must stay below 1280, or the offset falls into the next row.
    Rgb at(int x, int y) const {
        const std::size_t at = (std::size_t(y) * 1280 + std::size_t(x)) * 3;
        // Outside the data the answer is a colour at least 255 away from any real channel value,
        // so it matches no expected colour.
        if (at + 3 > bytes_.size()) return {-255, -255, -255};
        // `char` may be signed; without the cast a full channel of 255 could be read as -1.
        return {std::uint8_t(bytes_[at]), std::uint8_t(bytes_[at + 1]),
                std::uint8_t(bytes_[at + 2])};
    }

  private:
    explicit Picture(std::string bytes) : bytes_(std::move(bytes)) {}
    std::string bytes_;
};

// Frame pixels take four bytes with blue first, so the channels are picked in reverse order.
Rgb pixelOf(const FrameRef& frame, int x, int y) {
    const auto row = frame->row(y);
    const auto* pixel = row.data() + std::size_t(x) * 4;
    return {int(pixel[2]), int(pixel[1]), int(pixel[0])};
}

// Sources and results live in separate folders, so `outputs` lists only what a conversion wrote.
// The "Replays" folder is not created here.
class ReplayImportTest : public ::testing::Test {
  protected:
    // A file made by the ffmpeg CLI from `arguments` (inputs and options), named `name`.
    fs::path made(const std::string& name, std::vector<std::string> arguments) {
        const fs::path file = sources.path() / name;
        // These go in front because ffmpeg applies options by position; the output file must come
        // last. `-y` lets a test reuse a name without a prompt.
        arguments.insert(arguments.begin(), {"ffmpeg", "-v", "error", "-y"});
        arguments.push_back("file:" + file.string());
        const auto outcome = peers::ChildProcess::run(arguments, 120s);
        EXPECT_TRUE(outcome.exit.succeeded()) << outcome.standardError;
        return file;
    }
    // `extra` lands between the picture's input and the encoder options, so it can bring a second
    // input with its own options, such as `-itsoffset`, as well as maps and a sound encoder.
    fs::path movie(const std::string& name, const std::string& size, double seconds,
                   std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments{
            "-f", "lavfi", "-i",
            "testsrc2=size=" + size + ":rate=30:duration=" + std::to_string(seconds)};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        for (const char* option :
             {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}) {
            arguments.push_back(option);
        }
        return made(name, arguments);
    }
    // Returns the refusal's message, or "imported", which equals none of the expected texts. Only
    // QuelvoError counts as a refusal; any other exception escapes and fails the test.
    std::string refusal(const fs::path& source, bool highlight = false) {
        try {
            ReplayImporter::convert(source, folder(), highlight);
        } catch (const QuelvoError& error) {
            return error.message();
        }
        return "imported";
    }
    fs::path folder() const { return session.path() / "Replays"; }
    std::vector<std::string> outputs() const {
        std::vector<std::string> names;
        // Iterating over a missing folder would throw. A folder that was never created counts as
        // having no outputs.
        if (fs::exists(folder())) {
            for (const auto& entry : fs::directory_iterator(folder())) {
                names.push_back(entry.path().filename().string());
            }
        }
        return names;
    }

    peers::TemporaryFolder sources;
    peers::TemporaryFolder session;
};

TEST_F(ReplayImportTest, ARotatedPhoneMovieBecomesUprightAndCentredBetweenBlackBars) {
    // Stored landscape, red on the left, with a phone's portrait display matrix (-90°): shown
    // turned a quarter clockwise, red on top.
    const fs::path landscape =
        made("landscape.mov",
             {"-f", "lavfi", "-i",
              "color=c=red:s=960x1080:d=1:r=30[a];color=c=blue:s=960x1080:d=1:r=30[b];[a][b]hstack",
              "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    // The stream is copied, not encoded again, so the stored pixels stay landscape and only the
    // rotation entry differs. An importer that ignored it would show red on the left instead of on
    // top.
    const fs::path phone = made("phone.mov", {"-i", "file:" + landscape.string(), "-c", "copy",
                                              "-metadata:s:v:0", "rotate=270"});
    const auto prepared = ReplayImporter::convert(phone, folder(), false);
    EXPECT_FALSE(prepared.isStill);
    EXPECT_NEAR(prepared.duration, 1.0, 0.05);
    EXPECT_EQ(prepared.file.parent_path(), folder());
    EXPECT_TRUE(prepared.file.filename().string().starts_with("Imported-"));
    EXPECT_EQ(prepared.file.extension(), ".mov");

    const auto probe = peers::MediaProbe::ofFile(prepared.file.string());
    ASSERT_EQ(probe.streams.size(), 1u);
    const auto& video = probe.firstStream("video");
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);
    EXPECT_DOUBLE_EQ(video.averageFrameRate, 30);
    EXPECT_NEAR(probe.duration, 1.0, 0.05);

    const Picture picture = Picture::of(prepared.file);
    // The middle column, once in the upper and once in the lower half: this tells upright from
    // upside down.
    EXPECT_PRED2(near, picture.at(640, 100), red);
    EXPECT_PRED2(near, picture.at(640, 620), blue);
    // 405 pixels wide: bars of 437 or 438 on each side.
    EXPECT_PRED2(near, picture.at(430, 360), black);
    // Upright, the source is 1080x1920; at 720 high it is 1080 * 720 / 1920 = 405 wide. It spans
    // about 437.5 to 842.5, so 430 and 850 lie in the bars and 445 and 835 in the picture.
    EXPECT_PRED2(near, picture.at(850, 360), black);
    EXPECT_PRED2(near, picture.at(445, 100), red);
    EXPECT_PRED2(near, picture.at(835, 620), blue);
}

TEST_F(ReplayImportTest, AFourByThreeMovieIsEnlargedWithBarsLeftAndRight) {
    const fs::path source =
        made("square.mp4", {"-f", "lavfi", "-i", "color=c=green:s=640x480:d=1:r=30", "-c:v",
                            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const auto prepared = ReplayImporter::convert(source, folder(), false);
    const Picture picture = Picture::of(prepared.file);
    // 640x480 grows by 1.5 to 960x720, leaving (1280 - 960) / 2 = 160 on each side. The picture
    // covers columns 160 to 1119, and the samples sit about ten pixels to either side of those
    // edges.
    EXPECT_PRED2(near, picture.at(150, 360), black);
    // Rows 10 here and 710 below also show that there are no bars above or under the picture.
    EXPECT_PRED2(near, picture.at(170, 10), green);
    EXPECT_PRED2(near, picture.at(1110, 710), green);
    EXPECT_PRED2(near, picture.at(1130, 360), black);
}

TEST_F(ReplayImportTest, LengthsAreCheckedAgainstThirtyOrSixtySeconds) {
    const fs::path thirty = movie("thirty.mov", "64x36", 30);
    const fs::path longer = movie("longer.mov", "64x36", 31);
    const fs::path minute = movie("minute.mov", "64x36", 61);
    EXPECT_EQ(refusal(longer), replayLength);
    EXPECT_EQ(refusal(minute, true), "Highlight clips must be 60 seconds or shorter.");
    // Has to be checked before the accepted movie is converted, which puts a file into the same
    // folder.
    EXPECT_TRUE(outputs().empty());
    // Exactly 30 seconds is still accepted, so the limit is inclusive; at 30 pictures a second
    // that makes the 900 counted below.
    const auto prepared = ReplayImporter::convert(thirty, folder(), false);
    EXPECT_DOUBLE_EQ(prepared.duration, 30.0);
    EXPECT_EQ(peers::MediaProbe::ofFile(prepared.file.string()).firstStream("video").readFrames,
              900);
}

TEST_F(ReplayImportTest, AMovieWithSoundIsImportedSilent) {
    // Without any `-map`, ffmpeg takes one video and one audio stream from the two inputs, so the
    // source really has sound to lose.
    const fs::path source =
        movie("sound.mov", "320x180", 1, {"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac"});
    const auto prepared = ReplayImporter::convert(source, folder(), false);
    const auto probe = peers::MediaProbe::ofFile(prepared.file.string());
    ASSERT_EQ(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams.front().codecType, "video");
}

// The time of a movie's first sound packet.
double soundStart(const fs::path& movie) {
    // Prints the bare number and nothing else. A movie without sound prints none, and std::stod
    // then throws.
    const auto probe = peers::ChildProcess::run(
        {"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries", "stream=start_time",
         "-of", "csv=p=0", "file:" + movie.string()},
        30s);
    return std::stod(probe.standardOutput);
}

TEST_F(ReplayImportTest, AHighlightKeepsTheSoundThatOverlapsItsPictureInPlace) {
    // Two seconds of picture; one second of sound from half a second in.
    const fs::path source = movie("late.mov", "320x180", 2,
                                  {"-itsoffset", "0.5", "-f", "lavfi", "-i", "sine=duration=1",
                                   "-map", "0:v", "-map", "1:a", "-c:a", "aac"});
    // `true` asks for a highlight, which keeps its sound; the silent import above passes `false`.
    const auto prepared = ReplayImporter::convert(source, folder(), true);
    EXPECT_NEAR(prepared.duration, 2.0, 0.05);
    const auto probe = peers::MediaProbe::ofFile(prepared.file.string());
    const auto& sound = probe.firstStream("audio");
    // ffmpeg's `sine` source is mono at 44100 Hz by default, so both values show that the sound
    // was converted and not copied.
    EXPECT_EQ(sound.sampleRate, 48000);
    EXPECT_EQ(sound.channels, 2);
    ASSERT_TRUE(sound.duration);
    EXPECT_NEAR(*sound.duration, 1.0, 0.05);
    // Where the source's sound begins (its encoder's priming included), less our encoder's own
    // priming of 1024 samples.
    EXPECT_NEAR(soundStart(prepared.file), soundStart(source) - 1024.0 / 48000, 0.002)
        << "shifted with the picture";

    const fs::path longer = movie(
        "longer.mov", "320x180", 2,
        {"-f", "lavfi", "-i", "sine=duration=4", "-map", "0:v", "-map", "1:a", "-c:a", "aac"});
    // Four seconds of sound over two seconds of picture: the picture alone decides the length.
    const auto cut =
        peers::MediaProbe::ofFile(ReplayImporter::convert(longer, folder(), true).file.string());
    ASSERT_TRUE(cut.firstStream("audio").duration);
    EXPECT_NEAR(*cut.firstStream("audio").duration, 2.0, 0.05) << "cut at the picture's end";
}

TEST_F(ReplayImportTest, FilesThatAreNoPlainMovieAreRefusedWithoutOpeningAnythingElse) {
    const fs::path real = movie("real.mov", "64x36", 1);
    // Both playlists point at a real one-second movie that would be accepted by itself. If either
    // were followed, `refusal` would return "imported".
    const fs::path playlist =
        sources.write("playlist.mov", "ffconcat version 1.0\nfile '" + real.string() + "'\n");
    const fs::path stream =
        sources.write("stream.mov", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nfile://" +
                                        real.string() + "\n#EXT-X-ENDLIST\n");
    const fs::path whole = movie("whole.mp4", "64x36", 2);
    std::string bytes = sources.read("whole.mp4");
    // ffmpeg writes an MP4's index at the end by default, so the first half has picture data but
    // nothing that describes it.
    const fs::path truncated = sources.write("truncated.mp4", bytes.substr(0, bytes.size() / 2));
    const fs::path sound =
        made("sound.mov", {"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac"});
    const fs::path empty = sources.write("empty.mov", "");

    // The message depends on how far a source gets: a folder or a missing path is no local file, a
    // file that cannot be read as a movie has no valid length, and a readable one may still lack a
    // video track.
    const struct {
        const char* name;
        fs::path source;
        std::string message;
    } cases[] = {
        {"concat playlist", playlist, replayLength},
        {"HLS playlist", stream, replayLength},
        {"truncated MP4", truncated, replayLength},
        {"zero bytes", empty, replayLength},
        {"only sound", sound, "This file has no supported video track."},
        {"a folder", sources.path(), "Drop a local video, JPG or PNG file."},
        {"no such file", sources.path() / "missing.mov", "Drop a local video, JPG or PNG file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.source), c.message);
    }
    // One check after the loop is enough, since a leftover from any of the cases would still be
    // there.
    EXPECT_TRUE(outputs().empty());
}

TEST_F(ReplayImportTest, AMovieWithoutFramesHasNoLength) {
    const fs::path empty = movie("still-empty.mov", "64x36", 1, {"-frames:v", "0"});
    EXPECT_EQ(refusal(empty), replayLength);
    // A length of zero gets the same highlight message as one that is too long.
    EXPECT_EQ(refusal(empty, true), "Highlight clips must be 60 seconds or shorter.");
}

// A PNG whose header declares `width` x `height` and which holds nothing else of worth.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height) {
    // The length is given here and for the header bytes below; a string built from a plain literal
    // would stop at its first zero byte.
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto big = [&](std::uint32_t value) {
        // Highest byte first, as PNG stores its numbers: 40000 is 0x9c40 and becomes 00 00 9c 40.
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(char((value >> shift) & 0xff));
    };
    // The length of the header's data: two sizes of four bytes and the five bytes after them.
    big(13);
    png += "IHDR";
    big(width);
    big(height);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    big(0);  // CRC, never reached
    big(0);
    png += "IEND";
    big(0);
    return png;
}

TEST_F(ReplayImportTest, PicturesThatAreNotOneJpegOrPngAreRefused) {
    // This and the next file carry a PNG name over other content, an animation and a GIF, so the
    // name alone must not decide.
    const fs::path animated = made(
        "animated.png",
        {"-f", "lavfi", "-i", "testsrc=size=64x64:rate=5:duration=1", "-plays", "0", "-f", "apng"});
    const fs::path gif =
        made("gif.png", {"-f", "lavfi", "-i", "testsrc=size=64x64:duration=0.2", "-f", "gif"});
    // A file of 45 bytes that declares 1.6 billion pixels, 6.4 GB at four bytes each.
    const fs::path huge = sources.write("huge.png", pngDeclaring(40000, 40000));
    const fs::path text = sources.write("text.jpg", "not a picture");
    for (const fs::path& source : {animated, gif, huge, text}) {
        SCOPED_TRACE(source.filename().string());
        EXPECT_EQ(refusal(source), invalidImage);
    }
    EXPECT_TRUE(outputs().empty());
}

TEST_F(ReplayImportTest, ALargePictureBecomesAStillFittedOnBlack) {
    const fs::path source = made("PHOTO.PNG", {"-f", "lavfi", "-i", "color=c=red:s=3000x2000",
                                               "-frames:v", "1", "-f", "image2", "-c:v", "png"});
    const auto prepared = ReplayImporter::convert(source, folder(), false);
    EXPECT_TRUE(prepared.isStill);
    EXPECT_EQ(prepared.duration, 0);
    EXPECT_TRUE(prepared.file.filename().string().starts_with("Still-"));
    EXPECT_EQ(prepared.file.extension(), ".png");
    const FrameRef frame = StillImage::frame(prepared.file);
    ASSERT_EQ(frame->width(), 1280);
    ASSERT_EQ(frame->height(), 720);
    // About 1080 x 720: bars of about 100 pixels left and right.
    EXPECT_PRED2(near, pixelOf(frame, 97, 360), black);
    EXPECT_PRED2(near, pixelOf(frame, 103, 0), red);
    EXPECT_PRED2(near, pixelOf(frame, 1176, 719), red);
    EXPECT_PRED2(near, pixelOf(frame, 1183, 360), black);
}

// `jpeg` with an EXIF segment right after its start marker: the orientation `orientation` and,
// when given, an embedded thumbnail.
std::string withExif(const std::string& jpeg, int orientation, const std::string& thumbnail = {}) {
    // "MM" makes all numbers in the block big-endian, as `put` writes them. The last four bytes
    // say that the first directory starts at offset 8, right behind this header.
    std::string tiff("MM\0\x2a\0\0\0\x08", 8);
    // Appends the lowest `bytes` bytes of `value`, highest first: put(3, 2) gives 00 03.
    const auto put = [&](std::uint32_t value, int bytes) {
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) {
            tiff.push_back(char((value >> shift) & 0xff));
        }
    };
    put(1, 2);  // IFD0: the orientation
    put(0x0112, 2);
    put(3, 2);
    put(1, 4);
    // A two-byte value sits at the front of its four-byte field, hence the shift: orientation 6 is
    // written as 00 06 00 00.
    put(std::uint32_t(orientation) << 16, 4);
    // Header, entry count, one entry and the link to the next directory: 8 + 2 + 12 + 4 = 26,
    // where the second directory would start.
    const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
    // The link to the second directory; 0 ends the chain when there is no thumbnail.
    put(thumbnail.empty() ? 0 : ifd1, 4);
    if (!thumbnail.empty()) {
        // The thumbnail follows its directory of two entries: 26 + 2 + 24 + 4 = 56. The two
        // entries give this offset and the size, and the sum must change with any entry added.
        const std::uint32_t data = ifd1 + 2 + 2 * 12 + 4;
        put(2, 2);
        put(0x0201, 2);
        put(4, 2);
        put(1, 4);
        put(data, 4);
        put(0x0202, 2);
        put(4, 2);
        put(1, 4);
        put(std::uint32_t(thumbnail.size()), 4);
        put(0, 4);
        tiff += thumbnail;
    }
    // Offsets count from the "MM" header and not from this prefix, so the prefix is added only
    // after they are fixed.
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string segment("\xff\xe1", 2);
    // The segment's length includes its own two bytes but not the marker: a payload of 32 bytes
    // gives 34, written 00 22. Two bytes hold at most 65535, so the thumbnail must stay small.
    segment.push_back(char(((payload.size() + 2) >> 8) & 0xff));
    segment.push_back(char((payload.size() + 2) & 0xff));
    // A JPEG's first two bytes are its start marker, which has to stay in front of the new
    // segment.
    return jpeg.substr(0, 2) + segment + payload + jpeg.substr(2);
}

TEST_F(ReplayImportTest, AJpegIsTurnedByItsOrientationAndNeverTakenFromItsThumbnail) {
    // Red on the left, blue on the right; orientation 6 shows it turned a quarter clockwise.
    made("halves.jpg",
         {"-f", "lavfi", "-i", "color=c=red:s=320x480[a];color=c=blue:s=320x480[b];[a][b]hstack",
          "-frames:v", "1", "-f", "image2", "-c:v", "mjpeg", "-q:v", "2"});
    made("thumb.jpg", {"-f", "lavfi", "-i", "color=c=green:s=160x120", "-frames:v", "1", "-f",
                       "image2", "-c:v", "mjpeg"});
    // The thumbnail is green and the picture is not, so using it by mistake would fail the red and
    // blue checks.
    const fs::path turned = sources.write(
        "turned.jpg", withExif(sources.read("halves.jpg"), 6, sources.read("thumb.jpg")));
    const FrameRef frame = StillImage::frame(StillImage::prepare(turned, folder()));
    // Upright 480 x 640, fitted to 540 x 720 in the middle.
    EXPECT_PRED2(near, pixelOf(frame, 640, 100), red);
    EXPECT_PRED2(near, pixelOf(frame, 640, 620), blue);
    // The picture covers columns 370 to 909. If the orientation were ignored it would be 960 wide
    // and column 365 would be red.
    EXPECT_PRED2(near, pixelOf(frame, 365, 360), black);
    EXPECT_PRED2(near, pixelOf(frame, 915, 360), black);
}

TEST_F(ReplayImportTest, OnlyAPreparedStillLoadsAsAProgramFrame) {
    const fs::path small = made("small.png", {"-f", "lavfi", "-i", "color=c=red:s=640x480",
                                              "-frames:v", "1", "-f", "image2", "-c:v", "png"});
    // The declared size is right but there is no picture data, while `small` is a sound picture of
    // the wrong size. Neither the header nor the data alone is enough.
    const fs::path fake = sources.write("fake.png", pngDeclaring(1280, 720));
    for (const fs::path& file : {small, fake, sources.path() / "missing.png"}) {
        SCOPED_TRACE(file.filename().string());
        try {
            StillImage::frame(file);
            ADD_FAILURE() << "loaded";
        } catch (const QuelvoError& error) {
            EXPECT_EQ(error.message(), "Saved image is unavailable. Load the image again.");
        }
    }
}

TEST_F(ReplayImportTest, TheImporterAnswersOnItsQueue) {
    auto queue = std::make_shared<ManualExecutor>();
    ReplayImporter importer(queue);
    std::exception_ptr failure;
    ReplayImport::Prepared prepared;
    bool answered = false;
    // The callback writes to the locals above by reference, so the queue has to run before this
    // test returns.
    importer.prepare(sources.path() / "missing.mov", folder(), false,
                     [&](std::exception_ptr error, ReplayImport::Prepared result) {
                         answered = true;
                         failure = error;
                         prepared = result;
                     });
    // Nothing may be answered from within `prepare`, not even a missing file; the answer comes
    // when the queue runs.
    EXPECT_FALSE(answered);
    queue->runUntilIdle();
    ASSERT_TRUE(answered);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(prepared.file.empty());
}

}  // namespace
}  // namespace quelvo
