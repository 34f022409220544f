#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "peers/FfmpegCommand.hpp"
#include "peers/HttpsStandIn.hpp"
#include "peers/RunToEnd.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "platform/ManualExecutor.hpp"
#include "platform/WorkerPool.hpp"
#include "replays/HighlightPlaylist.hpp"

namespace quelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;
using peers::StandInReply;

constexpr const char* badLocal = "Choose 1–20 local video clips, each up to 60 seconds.";
constexpr const char* nothingPrepared =
    "No clips could be prepared. Use direct video files, at most 60 seconds and 150 MB each.";
constexpr const char* tooLarge = "Playlist is too large. Keep source clips under 500 MB total.";

std::string failureOf(const std::optional<Outcome<HighlightPlaylist>>& outcome) {
    if (!outcome) return "never ended";
    if (!outcome->error()) return "ok";
    try {
        std::rethrow_exception(outcome->error());
    } catch (const TaskCancelled&) {
        return "cancelled";
    } catch (const std::exception& error) {
        return error.what();
    }
}

class HighlightPlaylistTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        media = new peers::TemporaryFolder();
        twoSeconds =
            made("two.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=30:d=2", "-f",
                             "lavfi", "-i", "sine=frequency=1000:duration=2", "-c:v", "libx264",
                             "-preset", "ultrafast", "-c:a", "aac", "-shortest"});
        oneSecond = made("one.mov", {"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30:d=1",
                                     "-c:v", "libx264", "-preset", "ultrafast"});
        tooLong = made("long.mov", {"-f", "lavfi", "-i", "color=c=blue:s=64x36:rate=5:d=61", "-c:v",
                                    "libx264", "-preset", "ultrafast"});
        soundOnly = made("sound.mov",
                         {"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac"});
    }
    static void TearDownTestSuite() { delete media; }
    static fs::path made(const std::string& name, std::vector<std::string> arguments) {
        return peers::ffmpegFile(media->path(), name, std::move(arguments));
    }
    static std::string bytesOf(const fs::path& file) { return *AtomicFile::read(file); }

    std::optional<Outcome<HighlightPlaylist>> prepare(std::optional<std::string> manifest,
                                                      std::vector<fs::path> files = {},
                                                      std::stop_token stop = {}) {
        HighlightPlaylist::Preparation parts{
            transport, executor, pool, root.path() / "mine", {500ms, 60s}};
        return peers::runToEnd(
            executor, HighlightPlaylist::prepare(parts, std::move(manifest), std::move(files)),
            stop, 120s);
    }
    // Folders of playlists under the preparation root.
    std::size_t folders() const {
        const fs::path mine = root.path() / "mine";
        if (!fs::exists(mine)) return 0;
        return std::size_t(std::distance(fs::directory_iterator(mine), fs::directory_iterator()));
    }
    void serve(const std::string& path, const fs::path& file) {
        StandInReply reply = StandInReply::bytes(0);
        reply.body = bytesOf(file);
        standIn.on("GET", path, reply);
    }
    Json clip(const std::string& id, const std::string& path, const std::string& title) const {
        return {{"id", id}, {"title", title}, {"url", standIn.url(path)}};
    }
    void serveManifest(const Json& document) {
        standIn.on("GET", "/playlist.json", StandInReply::json(document.dump()));
    }

    static inline peers::TemporaryFolder* media = nullptr;
    static inline fs::path twoSeconds;
    static inline fs::path oneSecond;
    static inline fs::path tooLong;
    static inline fs::path soundOnly;

    // Declared so that what writes under the root or posts to the executor goes first: the
    // transport completes a transfer still running when it goes.
    peers::TemporaryFolder root;
    ManualExecutor executor;
    WorkerPool pool{1};
    peers::HttpsStandIn standIn;
    HttpsTransport transport{HttpsTransport::Configuration{standIn.caCertificatePath()}};
};

TEST_F(HighlightPlaylistTest, AManifestsClipsAreFetchedConvertedAndTheBadOnesSkipped) {
    serve("/goal.mp4", twoSeconds);
    serve("/long.mov", tooLong);
    serve("/save", oneSecond);
    standIn.on("GET", "/moved", StandInReply::redirect(302, "http://127.0.0.1:1/goal.mp4"));
    StandInReply stall = StandInReply::bytes(0);
    stall.body = bytesOf(oneSecond);
    stall.trickleBytes = stall.body.size() / 2;
    stall.tricklePause = 60s;
    standIn.on("GET", "/stall.mp4", stall);
    serveManifest({{"version", 1},
                   {"title", " Lions Season "},
                   {"clips",
                    {clip("1", "/goal.mp4", "Goal"), clip("2", "/long.mov", "Too long"),
                     clip("3", "/moved", "Moved"), clip("4", "/stall.mp4", "Stall"),
                     clip("5", "/save", "Save")}}});

    auto outcome = prepare(standIn.url("/playlist.json"));
    ASSERT_EQ(failureOf(outcome), "ok");
    HighlightPlaylist playlist = std::move(*outcome).value();
    EXPECT_EQ(playlist.title, " Lions Season ");
    EXPECT_EQ(playlist.skipped, 3);
    ASSERT_EQ(playlist.clips.size(), 2u);
    EXPECT_EQ(playlist.clips[0].title, "Goal");
    EXPECT_NEAR(playlist.clips[0].duration, 2.0, 0.05);
    EXPECT_EQ(playlist.clips[1].title, "Save");
    EXPECT_NEAR(playlist.clips[1].duration, 1.0, 0.05);

    const fs::path folder = playlist.folder->path();
    EXPECT_TRUE(folder.filename().string().starts_with("QuelvoHighlights-"));
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names.size(), 3u) << "the manifest and two movies, no source left";
    for (const auto& clip : playlist.clips) {
        EXPECT_EQ(clip.url.parent_path(), folder);
        EXPECT_TRUE(clip.url.filename().string().starts_with("Imported-"));
    }
    EXPECT_TRUE(fs::exists(folder / "playlist.json"));

    // The folder goes with the last copy of the playlist.
    std::optional<HighlightPlaylist> copy = playlist;
    playlist = HighlightPlaylist{};
    EXPECT_TRUE(fs::exists(folder));
    copy.reset();
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(HighlightPlaylistTest, RefusedManifestsEndThePreparationAndLeaveNoFolder) {
    const Json oneClip = {
        {"version", 1}, {"title", "Season"}, {"clips", {clip("1", "/goal.mp4", "Goal")}}};
    Json version2 = oneClip;
    version2["version"] = 2;
    Json noClips = oneClip;
    noClips["clips"] = Json::array();
    Json plainLink = oneClip;
    plainLink["clips"][0]["url"] = "http://127.0.0.1:1/goal.mp4";
    Json blank = oneClip;
    blank["title"] = "  ";
    Json oversize = oneClip;
    oversize["padding"] = std::string(262'145, 'x');
    const std::string refusal =
        "Use a version 1 Zorvanta playlist with 1–20 unique HTTPS video clips.";
    struct Case {
        Json document;
        std::string failure;
    };
    const Case cases[] = {
        {version2, refusal},
        {noClips, refusal},
        {plainLink, refusal},
        {blank, refusal},
        {oversize, "Playlist download is too large."},
    };
    for (const Case& c : cases) {
        serveManifest(c.document);
        EXPECT_EQ(failureOf(prepare(standIn.url("/playlist.json"))), c.failure);
        EXPECT_EQ(folders(), 0u);
    }
    EXPECT_EQ(failureOf(prepare("http://127.0.0.1:1/playlist.json")),
              "Playlist links must use HTTPS.");
    EXPECT_TRUE(standIn.requestsTo("/goal.mp4").empty()) << "no clip of a refused manifest";
    EXPECT_EQ(folders(), 0u);
}

TEST_F(HighlightPlaylistTest, LocalFilesAreCopiedInOrderWithTheirNamesAsTitles) {
    const fs::path drops = root.path() / "drops";
    fs::create_directories(drops);
    const fs::path goal = drops / "Goal.MOV";
    const fs::path save = drops / "Save";
    fs::copy_file(twoSeconds, goal);
    fs::copy_file(oneSecond, save);
    const fs::path empty = drops / "Empty.mov";
    AtomicFile::write(empty, "");

    auto outcome = prepare(std::nullopt, {goal, empty, save, soundOnly});
    ASSERT_EQ(failureOf(outcome), "ok");
    const HighlightPlaylist playlist = std::move(*outcome).value();
    EXPECT_EQ(playlist.title, "Local highlights");
    ASSERT_EQ(playlist.clips.size(), 2u);
    EXPECT_EQ(playlist.clips[0].title, "Goal");
    EXPECT_EQ(playlist.clips[1].title, "Save");
    EXPECT_EQ(playlist.skipped, 2) << "an empty file and a movie without pictures";
    EXPECT_TRUE(fs::exists(goal) && fs::exists(save)) << "the sources are only read";

    const std::vector<fs::path> many(21, goal);
    for (const auto& files : {std::vector<fs::path>{}, many, std::vector<fs::path>{goal, drops},
                              std::vector<fs::path>{goal, fs::path("https://clips.test/a.mp4")}}) {
        EXPECT_EQ(failureOf(prepare(std::nullopt, files)), badLocal) << files.size();
    }
    EXPECT_EQ(folders(), 1u) << "only the playlist above";
    EXPECT_EQ(failureOf(prepare(std::nullopt, {empty, soundOnly})), nothingPrepared);
    EXPECT_EQ(folders(), 1u);
}

TEST_F(HighlightPlaylistTest, SourcesAboveFiveHundredMegabytesEndThePreparation) {
    std::vector<fs::path> files;
    for (int i = 0; i < 4; ++i) {
        const fs::path file = root.path() / ("big-" + std::to_string(i) + ".mov");
        const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(descriptor, 0);
        ASSERT_EQ(::ftruncate(descriptor, off_t(140) * 1024 * 1024), 0);
        ::close(descriptor);
        files.push_back(file);
    }
    const fs::path tooBig = root.path() / "huge.mov";
    AtomicFile::write(tooBig, "");
    fs::resize_file(tooBig, 157'286'401);
    files.insert(files.begin(), tooBig);
    EXPECT_EQ(failureOf(prepare(std::nullopt, files)), tooLarge)
        << "failed entries' sources count too";
    EXPECT_EQ(folders(), 0u);
}

TEST_F(HighlightPlaylistTest, StoppingDuringADownloadRemovesEverything) {
    serve("/goal.mp4", twoSeconds);
    StandInReply stall = StandInReply::bytes(0);
    stall.body = bytesOf(oneSecond);
    stall.trickleBytes = 100;
    stall.tricklePause = 60s;
    std::atomic<bool> asked{false};
    standIn.on("GET", "/second.mp4", [&](const peers::StandInRequest&) {
        asked = true;
        executor.post([] {});  // wakes the waiting test
        return stall;
    });
    serveManifest({{"version", 1},
                   {"title", "Season"},
                   {"clips", {clip("1", "/goal.mp4", "Goal"), clip("2", "/second.mp4", "Next")}}});
    std::stop_source stop;
    std::optional<Outcome<HighlightPlaylist>> result;
    HighlightPlaylist::Preparation parts{transport, executor, pool, root.path() / "mine"};
    spawn(
        executor, HighlightPlaylist::prepare(parts, standIn.url("/playlist.json"), {}),
        [&](Outcome<HighlightPlaylist> outcome) { result.emplace(std::move(outcome)); },
        stop.get_token());
    ASSERT_TRUE(executor.runUntil([&] { return asked.load() || result.has_value(); }, 120s));
    ASSERT_TRUE(asked) << "the preparation ended before the second download: " << failureOf(result);
    stop.request_stop();
    ASSERT_TRUE(executor.runUntil([&] { return result.has_value(); }, 30s));
    EXPECT_EQ(failureOf(result), "cancelled");
    EXPECT_EQ(folders(), 0u);
}

TEST(HighlightFolderTest, APlaylistsFolderIsPrivateAndNeverAnExistingOne) {
    peers::TemporaryFolder base;
    const fs::path root = base.path() / "root";
    fs::path made;
    {
        HighlightFolder folder(root);
        made = folder.path();
        EXPECT_EQ(fs::status(root).permissions(), fs::perms::owner_all);
        EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all);
        HighlightFolder second(root);
        EXPECT_NE(second.path(), made);
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(root));

    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_THROW(HighlightFolder{root}, FileError) << "a root others can enter";
    const fs::path link = base.path() / "link";
    fs::create_directory_symlink(root, link);
    EXPECT_THROW(HighlightFolder{link}, FileError) << "a link in place of the root";
}

}  // namespace
}  // namespace quelvo
