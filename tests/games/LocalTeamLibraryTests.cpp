/*
 * Exercises LocalTeamLibrary against real files: loading, saving, removing and importing logos. A
 * library reads its file when constructed, and a save or removal that succeeds rewrites that file,
 * so tests often open a second library on the same path to see what was really stored. Refusals
 * are compared by message through failureOf, and several tests then check that the list or the
 * file's bytes did not change. Logo tests make their pictures with ffmpeg and inspect the result
 * through PictureHeader.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/JsonWriter.hpp"
#include "base/QuelvoError.hpp"
#include "games/LocalTeamLibrary.hpp"
#include "media/PictureHeader.hpp"
#include "peers/FailureText.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"

namespace quelvo {
namespace {

using peers::failureOf;

// A new profile gets a fresh id, so saving two results of this helper adds two teams even under
// equal names. To edit a team, a test must keep or copy the profile it saved.
LocalTeamProfile team(const std::string& name, std::string mascot = "") {
    LocalTeamProfile profile;
    profile.name = name;
    profile.mascot = std::move(mascot);
    return profile;
}

std::vector<std::string> namesOf(const LocalTeamLibrary& library) {
    std::vector<std::string> names;
    for (const LocalTeamProfile& saved : library.teams()) names.push_back(saved.name);
    return names;
}

// A picture of one colour made by ffmpeg, as a file of `name`.
std::filesystem::path picture(const std::filesystem::path& folder, const std::string& name,
                              const std::string& size, const std::string& codec) {
    // The colour source never ends by itself, hence the limit of one frame. The codec is passed
    // explicitly, so the content does not hang on the extension in the name.
    return peers::ffmpegFile(folder, name,
                             {"-f", "lavfi", "-i", "color=c=red:s=" + size, "-frames:v", "1",
                              "-c:v", codec, "-f", "image2"});
}

class LocalTeamLibraryTest : public ::testing::Test {
  protected:
    // The fixture does not create the "Local Teams" folder, so the first save has to cope with its
    // absence.
    std::filesystem::path file() const { return folder.path() / "Local Teams" / "teams.json"; }
    // Call this only once the file exists, because the result of the read is dereferenced at once.
    std::string stored() const { return *AtomicFile::read(file()); }

    peers::TemporaryFolder folder;
};

TEST_F(LocalTeamLibraryTest, AMissingFileIsAnEmptyLibraryAndTheFirstSaveMakesIt) {
    LocalTeamLibrary library(file());
    EXPECT_TRUE(library.teams().empty());
    EXPECT_FALSE(library.issue());
    int changes = 0;
    library.changed.connect([&] { ++changes; });
    library.save(team("  Lions \n", "Leo"));
    EXPECT_EQ(namesOf(library), std::vector<std::string>{"Lions"});
    EXPECT_EQ(changes, 1);
    // Read again by a new library, as the next new-broadcast view does.
    const LocalTeamLibrary again(file());
    // Profiles compare by id as well as by text, so this also shows that the identity survives the
    // file.
    EXPECT_EQ(again.teams(), library.teams());
    EXPECT_EQ(stored().front(), '[');
    EXPECT_EQ(stored().find('\n'), std::string::npos);
}

TEST_F(LocalTeamLibraryTest, NamesAndMascotsAreHeldToTheirLimits) {
    LocalTeamLibrary library(file());
    const std::string longest(160, 'N');
    // The name is trimmed before it is measured: 162 characters with the two spaces, 160 without
    // them, which is the longest allowed. One more N makes 161 and is refused below.
    EXPECT_NO_THROW(library.save(team(" " + longest + " ")));
    EXPECT_NO_THROW(library.save(team("Bears", std::string(160, 'm'))));
    for (const LocalTeamProfile& refused :
         {team(longest + "N"), team(" \t "), team(""), team("Owls", std::string(161, 'm'))}) {
        SCOPED_TRACE(refused.name.substr(0, 10));
        EXPECT_EQ(failureOf([&] { library.save(refused); }), LocalTeamLibrary::nameNeeded);
    }
    EXPECT_EQ(library.teams().size(), 2u);
}

TEST_F(LocalTeamLibraryTest, TeamsAreSortedByNameIgnoringCaseAndAnEditReplacesItsProfile) {
    LocalTeamLibrary library(file());
    library.save(team("bears"));
    library.save(team("Zebras"));
    // This profile is kept in a variable because its id is what later marks the save as an edit
    // and selects the team to remove.
    LocalTeamProfile lions = team("Apes");
    library.save(lions);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"Apes", "bears", "Zebras"}));
    // Equal names keep the order of saving: the one just saved comes last.
    library.save(team("BEARS"));
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"Apes", "bears", "BEARS", "Zebras"}));
    // The renamed profile moves from the front to its new place between "BEARS" and "Zebras", and
    // "Apes" is gone, so the sort runs on edits too.
    lions.name = "Lions";
    library.save(lions);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"bears", "BEARS", "Lions", "Zebras"}));
    library.remove(lions.id);
    EXPECT_EQ(namesOf(library), (std::vector<std::string>{"bears", "BEARS", "Zebras"}));
    const std::string before = stored();
    // Removing an unknown id does not fail, and it leaves the stored text as it was.
    library.remove(Uuid::random());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(LocalTeamLibrary(file()).teams(), library.teams());
}

TEST_F(LocalTeamLibraryTest, AFullLibraryTakesEditsButNoNewTeam) {
    LocalTeamLibrary library(file());
    // Counting from 1000 to 1099 keeps four digits in each name, so sorting by text agrees with
    // sorting by number.
    for (int i = 0; i < 100; ++i) library.save(team("Team " + std::to_string(1000 + i)));
    const std::string before = stored();
    EXPECT_EQ(failureOf([&] { library.save(team("One more")); }), LocalTeamLibrary::libraryFull);
    EXPECT_EQ(stored(), before);
    // The copy keeps its id, so saving it replaces a team and the count stays at 100.
    LocalTeamProfile edited = library.teams().front();
    edited.mascot = "Hawk";
    library.save(edited);
    EXPECT_EQ(library.teams().size(), 100u);

    // Written by something else with one more: it loads whole, takes no save, and shrinks.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int i = 0; i < 101; ++i) list.push_back(toJson(team("T" + std::to_string(i))));
    AtomicFile::write(file(), writeJson(list));
    LocalTeamLibrary crowded(file());
    ASSERT_EQ(crowded.teams().size(), 101u);
    // Above the limit even an edit of an existing team is refused. Removing one team is allowed
    // and brings the stored count from 101 to 100.
    EXPECT_EQ(failureOf([&] { crowded.save(crowded.teams().back()); }),
              LocalTeamLibrary::libraryFull);
    crowded.remove(crowded.teams().front().id);
    EXPECT_EQ(LocalTeamLibrary(file()).teams().size(), 100u);
}

TEST_F(LocalTeamLibraryTest, AnUnreadableFileIsKeptAndEveryChangeIsRefused) {
    // The cases are text that is no JSON, an object instead of an array, a team without its id,
    // and an empty array padded with spaces. The last is 1 + (max - 2) + 1 = max bytes long, so
    // only its size rules it out.
    const std::vector<std::string> files = {
        "not json",
        "{\"teams\": []}",
        "[{\"name\": \"Lions\"}]",
        // As long as the limit.
        "[" + std::string(LocalTeamLibrary::maxFileBytes - 2, ' ') + "]",
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes.substr(0, 30));
        std::filesystem::create_directories(file().parent_path());
        AtomicFile::write(file(), bytes);
        LocalTeamLibrary library(file());
        EXPECT_TRUE(library.teams().empty());
        EXPECT_EQ(library.issue(), LocalTeamLibrary::unreadable);
        EXPECT_EQ(failureOf([&] { library.save(team("Lions")); }), LocalTeamLibrary::unreadable);
        EXPECT_EQ(failureOf([&] { library.remove(Uuid::random()); }), LocalTeamLibrary::unreadable);
        // The refused calls must not overwrite the file, or content that might still be recovered
        // by hand would be lost.
        EXPECT_EQ(stored(), bytes);
    }
    // Just under the limit still reads.
    AtomicFile::write(file(), "[" + std::string(LocalTeamLibrary::maxFileBytes - 3, ' ') + "]");
    // With one space less the file has max - 1 bytes, so the limit itself is the first size
    // refused.
    EXPECT_FALSE(LocalTeamLibrary(file()).issue());
}

TEST_F(LocalTeamLibraryTest, ALibraryThatWouldReachTheFileLimitIsRefused) {
    LocalTeamLibrary library(file());
    LocalTeamProfile heavy = team("Lions", "");
    // The colour alone is as long as the file may be, so the JSON around it takes the text over
    // the limit. The refusal must come before the list or the disk is touched, as the two checks
    // at the end show.
    heavy.primary = std::string(LocalTeamLibrary::maxFileBytes, 'c');
    EXPECT_EQ(failureOf([&] { library.save(heavy); }), LocalTeamLibrary::fileFull);
    EXPECT_TRUE(library.teams().empty());
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(LocalTeamLibraryTest, AJpegLogoBecomesAPngOfAtMost512Pixels) {
    // The longer side is brought down to 512 and the shape is kept: 2048 x 1024 divided by 4 gives
    // 512 x 256. Smaller pictures are not enlarged.
    const Bytes logo =
        LocalTeamLibrary::importLogo(picture(folder.path(), "wide.jpg", "2048x1024", "mjpeg"));
    const PictureHeader header = PictureHeader::read(logo);
    EXPECT_EQ(header.format, PictureHeader::Format::png);
    EXPECT_EQ(header.width, 512u);
    EXPECT_EQ(header.height, 256u);
    // A small one keeps its size.
    const PictureHeader small = PictureHeader::read(
        LocalTeamLibrary::importLogo(picture(folder.path(), "small.png", "100x40", "png")));
    EXPECT_EQ(small.width, 100u);
    EXPECT_EQ(small.height, 40u);
}

TEST_F(LocalTeamLibraryTest, ALogoMustBeAReadablePngOrJpegWithinItsLimits) {
    const std::filesystem::path png = picture(folder.path(), "logo.png", "64x64", "png");
    std::string bytes = *AtomicFile::read(png);
    // Padded after its end to exactly the limit, it passes; one byte more does not.
    AtomicFile::write(folder.path() / "limit.png",
                      bytes + std::string(LocalTeamLibrary::maxLogoFileBytes - bytes.size(), '\0'));
    EXPECT_EQ(PictureHeader::read(LocalTeamLibrary::importLogo(folder.path() / "limit.png")).width,
              64u);
    AtomicFile::write(
        folder.path() / "over.png",
        bytes + std::string(LocalTeamLibrary::maxLogoFileBytes + 1 - bytes.size(), '\0'));
    // 40000 x 40000 declared in the header of a small file.
    std::string huge = bytes;
    // In a PNG the width starts at byte 16, after the 8-byte signature and the 4-byte length and
    // type of the first chunk, and the height follows at 20. Both are big-endian, and 0x9c40 is
    // 40000.
    for (int i = 0; i < 2; ++i) {
        const char side[4] = {0, 0, char(0x9c), 0x40};
        huge.replace(16 + 4 * i, 4, side, 4);
    }
    AtomicFile::write(folder.path() / "huge.png", huge);
    const std::filesystem::path gif = picture(folder.path(), "animated.gif", "64x64", "gif");
    // The new extension makes the point that the content decides, not the name.
    std::filesystem::rename(gif, folder.path() / "gif.png");

    struct Case {
        std::filesystem::path file;
        const char* failure;
    };
    // The folder itself is among the cases: a path that is not a file gets the message for size. A
    // missing file is different and raises FileError below.
    for (const Case& c : {Case{folder.path() / "over.png", LocalTeamLibrary::logoTooLarge},
                          Case{folder.path(), LocalTeamLibrary::logoTooLarge},
                          Case{folder.path() / "gif.png", LocalTeamLibrary::logoUnreadable},
                          Case{folder.path() / "huge.png", LocalTeamLibrary::logoUnreadable}}) {
        SCOPED_TRACE(c.file.filename().string());
        EXPECT_EQ(failureOf([&] { LocalTeamLibrary::importLogo(c.file); }), c.failure);
    }
    EXPECT_THROW(LocalTeamLibrary::importLogo(folder.path() / "missing.png"), FileError);
}

}  // namespace
}  // namespace quelvo
