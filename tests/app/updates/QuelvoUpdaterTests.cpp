#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "../model/ModelHarness.hpp"
#include "UpdateFixtures.hpp"
#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "packaging/BetaConfiguration.hpp"
#include "peers/HttpsStandIn.hpp"
#include "platform/InfoDictionary.hpp"
#include "platform/WorkerPool.hpp"
#include "updates/QuelvoUpdater.hpp"

namespace quelvo::updates_test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The build number in this name decides nothing: offers of builds 41 and 42 point to the same
// path.
constexpr const char* archivePath = "/releases/Zorvanta-Quelvo-1.4.0-43.tar.gz";

// What the feed offers; the archive's length and signature are filled in from the real one.
struct Offer {
    // One above the installed 42, so a default Offer is newer and fits the host.
    std::string build = "43";
    std::string architecture = hostArchitecture();
    // When unset, feedFor() leaves the attribute out altogether instead of writing an empty one.
    std::optional<std::string> channel = {};
    // Empty: the stand-in's archive.
    std::string url = {};
};

// Holds the archive's reply until the test lets it go; never past the test's end.
class ReplyGate {
  public:
    ~ReplyGate() { open(); }
    void wait() {
        std::unique_lock lock(mutex_);
        // An opened gate is never closed again, so a reply that asks after open() passes straight
        // through.
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        // The flag changes under the mutex, so a waiter that has just found it false cannot miss
        // the notification before it sleeps.
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// One call of the relaunch callback, kept so that the test process goes on and can check what
// would have been started.
struct Relaunched {
    fs::path executable;
    std::vector<std::string> arguments;
};

// The members are public because the refusal table's lambdas are not part of the class and reach
// them through a reference.
class QuelvoUpdaterTest : public ::testing::Test {
  public:
    QuelvoUpdaterTest() {
        // The installed tree and "original" start out equal; expectNothingInstalled() later
        // compares them to show that a refusal changed nothing.
        writeTree(installed(), "42");
        writeTree(folder.path() / "original", "42");
        writeTree(folder.path() / "offered", "43");
        archive = packTree(folder.path() / "offered");
        // Read when updater() first attaches. A test that wants other settings must replace
        // harness.info before its first updater() call; a later change is not passed on.
        harness.info = InfoDictionary(json{{"CFBundleVersion", "42"},
                                           {BetaConfiguration::feedKey, feedURL()},
                                           {BetaConfiguration::publicKeyKey, key.publicKey()}});
    }

    // Sits one level down in "opt" because the staged tree and the download appear beside it, in
    // the parent folder.
    fs::path installed() const { return folder.path() / "opt" / "zorvanta-quelvo"; }
    std::string origin() const {
        return "https://updates.quelvo.test:" + std::to_string(standIn.port());
    }
    std::string feedURL() const { return origin() + "/appcast.xml"; }

    // Several refusal cases edit this text by searching for pieces such as "    <enclosure" or
    // "</item>" with its line end, so a change to the spacing here must be carried over to them.
    // Length and signature describe `archive` even when the offer names another URL.
    std::string feedFor(const Offer& offer) const {
        const std::string channel = offer.channel ? " channel=\"" + *offer.channel + "\"" : "";
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<feed>\n  <item build=\"" +
               offer.build + "\" version=\"1.4.0\" architecture=\"" + offer.architecture + "\"" +
               channel + ">\n    <enclosure url=\"" +
               (offer.url.empty() ? origin() + archivePath : offer.url) + "\" length=\"" +
               std::to_string(archive.size()) + "\" signature=\"" + key.sign(archive) +
               "\"/>\n  </item>\n</feed>\n";
    }

    // The feed as signed, and what the stand-in serves instead.
    void serve(const std::string& signedFeed, const std::string& servedFeed) {
        // The signature covers signedFeed while the body is servedFeed: equal arguments give a
        // valid feed, different ones a tampered feed.
        standIn.on("GET", "/appcast.xml", peers::StandInReply{200, {}, servedFeed, "text/xml"});
        standIn.on("GET", "/appcast.xml.sig",
                   peers::StandInReply{200, {}, key.sign(signedFeed) + "\n", "text/plain"});
    }
    void serve(const Offer& offer = {}) {
        // Ed25519 signatures are deterministic, so both calls give the same text and the served
        // feed matches the signed one.
        serve(feedFor(offer), feedFor(offer));
        serveArchive(archive);
    }
    // The offered tree changed by `change`, packed and signed again.
    void offerChanged(const std::function<void(const fs::path&)>& change) {
        // The order matters: feedFor() takes length and signature from `archive`, so the tree has
        // to be changed and packed before serve() describes it.
        change(folder.path() / "offered");
        archive = packTree(folder.path() / "offered");
        serve();
    }
    void serveArchive(const std::string& bytes) {
        standIn.on("GET", archivePath, peers::StandInReply{200, {}, bytes, "application/gzip"});
    }

    QuelvoUpdater& updater() {
        // Built on first use, so a test can still arrange settings and replies; later calls return
        // the same updater without attaching again.
        if (!updater_) {
            updater_ = std::make_unique<QuelvoUpdater>(UpdaterPlatform{
                harness.main,
                transport,
                workers,
                installed() / "bin" / "zorvanta-quelvo",
                {"zorvanta-quelvo", "--demo"},
                [this](const fs::path& executable, const std::vector<std::string>& arguments) {
                    relaunches.push_back({executable, arguments});
                }});
            updater_->attach(harness.sharedModel(), harness.info);
        }
        return *updater_;
    }
    BroadcastState& broadcast() { return harness.model().broadcast(); }
    OperatorNotices& notices() { return harness.model().notices(); }
    std::optional<std::string> notice() { return notices().of(NoticeSource::updater); }
    bool sessionActive() { return broadcast().updateSessionActive().get(); }

    // Checks, and waits until the session is over: nothing is left in progress.
    void checkToTheEnd() {
        updater().check();
        // A failed ASSERT only leaves this helper, so the calling test carries on with its own
        // expectations.
        ASSERT_TRUE(harness.settleUntil([&] { return !updater().activity().sessionInProgress; }));
    }

    void expectNothingInstalled() {
        EXPECT_EQ(treeDifference(installed(), folder.path() / "original"), "");
        // These two lie beside the installed tree, where the comparison above does not look.
        EXPECT_FALSE(fs::exists(folder.path() / "opt" / ".zorvanta-quelvo.staged"));
        EXPECT_FALSE(fs::exists(folder.path() / "opt" / ".zorvanta-quelvo.download"));
        EXPECT_TRUE(relaunches.empty());
    }

    // A check made idle whose archive arrives once the program runs: the relaunch waits.
    void downloadWhileTheProgramStarts() {
        serve();
        // Set after serve(), which registers an ungated reply for the same path.
        standIn.on("GET", archivePath, [this](const peers::StandInRequest&) {
            gate.wait();
            return peers::StandInReply{200, {}, archive, "application/gzip"};
        });
        updater().check();
        // Once the archive has been asked for, the check has been accepted as idle and the feed
        // has passed. Starting the program any earlier could get the check refused as busy instead
        // of postponing the relaunch.
        ASSERT_TRUE(
            harness.settleUntil([&] { return standIn.requestsTo(archivePath).size() == 1; }));
        harness.runWithAppliedInputs();
        gate.open();
        ASSERT_TRUE(harness.settleUntil([&] { return updater().restartPending(); }));
    }

    void stopProgram() {
        // A default status is what the model gets as a stopped engine; after it, installWhenIdle()
        // goes ahead.
        EngineStatus stopped;
        harness.report(stopped);
    }

    // Declared first and so destroyed last: the trees stay on disk until nothing is left that
    // could use them.
    peers::TemporaryFolder folder;
    SigningKey key;
    // Outlives everything that posts to its executor.
    model_test::ModelHarness harness;
    peers::HttpsStandIn standIn{{"updates.quelvo.test"}};
    // Let go before the stand-in stops.
    ReplyGate gate;
    HttpsTransport transport{
        {standIn.caCertificatePath(),
         {"updates.quelvo.test:" + std::to_string(standIn.port()) + ":127.0.0.1"}}};
    WorkerPool workers{1};
    std::string archive;
    std::vector<Relaunched> relaunches;

  private:
    // Declared last and so destroyed first, while the model, transport and workers it was given
    // still exist.
    std::unique_ptr<QuelvoUpdater> updater_;
};

TEST_F(QuelvoUpdaterTest, AnIdleProgramInstallsANewerBuildAndRelaunchesIntoIt) {
    serve();
    ASSERT_TRUE(updater().configured());
    EXPECT_EQ(updater().message(), QuelvoUpdater::started);
    updater().check();
    // Holds as soon as check() returns, before the harness has settled anything.
    EXPECT_TRUE(sessionActive());
    ASSERT_TRUE(harness.settleUntil([&] { return !relaunches.empty(); }));
    EXPECT_EQ(relaunches.front().executable, installed() / "bin" / "zorvanta-quelvo");
    EXPECT_EQ(relaunches.front().arguments,
              (std::vector<std::string>{"zorvanta-quelvo", "--demo"}));
    EXPECT_EQ(treeDifference(installed(), folder.path() / "offered"), "");
    EXPECT_FALSE(fs::exists(folder.path() / "opt" / ".zorvanta-quelvo.staged"));
    EXPECT_FALSE(updater().restartPending());
    // Nothing may start while the new build takes over.
    EXPECT_TRUE(sessionActive());
    // One check asks for the signature once.
    EXPECT_EQ(standIn.requestsTo("/appcast.xml.sig").size(), 1u);
}

TEST_F(QuelvoUpdaterTest, AnUpdateThatArrivesWhileTheProgramRunsWaitsForTheOperator) {
    // The helper's ASSERTs return only from the helper; this wrapper ends the test as well when
    // one of them fails.
    ASSERT_NO_FATAL_FAILURE(downloadWhileTheProgramStarts());
    EXPECT_EQ(notice(), QuelvoUpdater::readyNotice);
    EXPECT_EQ(updater().updaterState().restartPending, true);
    EXPECT_TRUE(sessionActive());
    // The new build is ready, but the installed tree stays untouched until the switch.
    EXPECT_EQ(treeDifference(installed(), folder.path() / "original"), "");

    // Asking while the program runs changes the notice only; the pending restart survives for the
    // next try.
    updater().installWhenIdle();
    EXPECT_EQ(notice(), QuelvoUpdater::busyNotice);
    EXPECT_TRUE(relaunches.empty());
    EXPECT_TRUE(updater().restartPending());

    stopProgram();
    updater().installWhenIdle();
    ASSERT_EQ(relaunches.size(), 1u);
    EXPECT_FALSE(updater().restartPending());
    EXPECT_EQ(treeDifference(installed(), folder.path() / "offered"), "");
}

TEST_F(QuelvoUpdaterTest, AFailedSwitchAfterThePostponedRelaunchClearsTheRestart) {
    ASSERT_NO_FATAL_FAILURE(downloadWhileTheProgramStarts());
    // The staged tree went away meanwhile (someone cleaned the folder).
    fs::remove_all(folder.path() / "opt" / ".zorvanta-quelvo.staged");
    stopProgram();
    // The switch fails within this call: the checks below follow without any settling. With the
    // staged tree gone there is nothing to switch to, so the pending restart and the session both
    // have to end.
    updater().installWhenIdle();
    EXPECT_FALSE(updater().restartPending());
    EXPECT_FALSE(sessionActive());
    EXPECT_EQ(updater().activity().installationCommitted, false);
    expectNothingInstalled();
}

TEST_F(QuelvoUpdaterTest, ACheckWhileTheProgramRunsOnlyShowsTheBusyNotice) {
    serve();
    harness.runWithAppliedInputs();
    EXPECT_FALSE(updater().canCheck());
    updater().check();
    EXPECT_EQ(notice(), QuelvoUpdater::busyNotice);
    EXPECT_FALSE(sessionActive());
    // Runs whatever check() might have posted, so the request list is not found empty merely
    // because it was read too early.
    harness.main.runUntilIdle();
    EXPECT_TRUE(standIn.requests().empty());
}

// The candidate channel's settings, as changes: a null `host` sets no download host.
json candidateSettings(const json& host) {
    return {{"QuelvoUpdateChannel", "candidate"},
            {"QuelvoCandidateArchitecture", "x86_64"},
            {BetaConfiguration::downloadHostKey, host},
            {BetaConfiguration::feedKey,
             "https://downloads.quelvo.test/downloads/quelvo/candidate/x86_64/appcast.xml"},
            {BetaConfiguration::signedFeedKey, true},
            {BetaConfiguration::verifyBeforeExtractionKey, true}};
}

TEST_F(QuelvoUpdaterTest, AttachStartsTheFrameworkOnlyForAUsableConfiguration) {
    // One byte short of a raw Ed25519 public key.
    const std::string key31 = base64::encode(Bytes(31, 1));
    struct Case {
        const char* name;
        json changes;
        bool configured;
        std::string message;
    };
    // Each case changes the same base settings. The empty change shows that the base is usable, so
    // a refusal comes from the case's own change.
    const std::vector<Case> cases = {
        {"no feed settings",
         {{BetaConfiguration::feedKey, nullptr}},
         false,
         QuelvoUpdater::notConfigured},
        {"a 31-byte key",
         {{BetaConfiguration::publicKeyKey, key31}},
         false,
         QuelvoUpdater::notConfigured},
        {"a loopback feed",
         {{BetaConfiguration::feedKey, "https://127.0.0.1/appcast.xml"}},
         false,
         QuelvoUpdater::notConfigured},
        {"an update channel other than candidate",
         {{"QuelvoUpdateChannel", "beta"}},
         false,
         QuelvoUpdater::notConfigured},
        {"a layout preview",
         {{"QuelvoLayoutPreviewOnly", true}},
         false,
         QuelvoUpdater::notConfigured},
        {"a usable configuration", json::object(), true, QuelvoUpdater::started},
        {"a release candidate on its deployment's download host",
         candidateSettings("downloads.quelvo.test"), true, QuelvoUpdater::started},
        {"a release candidate without a download host", candidateSettings(nullptr), false,
         QuelvoUpdater::notConfigured},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case keeps notices and state from carrying over. It is declared
        // before the updater that attaches to it and so outlives it.
        model_test::ModelHarness other;
        json info = {{"CFBundleVersion", "42"},
                     {BetaConfiguration::feedKey, feedURL()},
                     {BetaConfiguration::publicKeyKey, key.publicKey()}};
        // In a merge patch null removes a key: {feedKey: null} drops the feed URL set above, and
        // an empty object changes nothing.
        info.merge_patch(c.changes);
        other.info = InfoDictionary(info);
        QuelvoUpdater candidate(UpdaterPlatform{
            other.main, transport, workers, installed() / "bin" / "zorvanta-quelvo", {}});
        candidate.attach(other.sharedModel(), other.info);
        EXPECT_EQ(candidate.configured(), c.configured);
        EXPECT_EQ(candidate.message(), c.message);
        // The model is idle here, so being configured is all that decides whether a check is
        // possible.
        EXPECT_EQ(candidate.canCheck(), c.configured);
    }
}

TEST_F(QuelvoUpdaterTest, AProgramOutsideAWritableInstallTreeCannotStartUpdates) {
    // The settings are the usable ones; only the executable's place is wrong, directly in the
    // folder instead of in a tree's "bin". Hence couldNotStart and not notConfigured.
    QuelvoUpdater outside(
        UpdaterPlatform{harness.main, transport, workers, folder.path() / "zorvanta-quelvo", {}});
    outside.attach(harness.sharedModel(), harness.info);
    EXPECT_FALSE(outside.configured());
    EXPECT_EQ(outside.message(), QuelvoUpdater::couldNotStart);
    // The same text now reaches the operator as a notice, and no session opens.
    outside.check();
    EXPECT_EQ(notice(), QuelvoUpdater::couldNotStart);
    EXPECT_FALSE(sessionActive());
}

TEST_F(QuelvoUpdaterTest, ASecondAttachChangesNothing) {
    ASSERT_TRUE(updater().configured());
    // An idle model with empty settings: had the second attach counted, configured() would turn
    // false. That canCheck() then follows `harness` shows the first model is still the one in use.
    model_test::ModelHarness other;
    updater().attach(other.sharedModel(), InfoDictionary());
    EXPECT_TRUE(updater().configured());
    harness.runWithAppliedInputs();
    EXPECT_FALSE(updater().canCheck());
}

TEST_F(QuelvoUpdaterTest, RefusalsCarryTheUpdateSafetyDomainAndCodes) {
    // Turns a refusal into its text and code, and no refusal into an empty text and 0, so one
    // comparison covers both outcomes.
    const auto refusal = [](const std::function<void()>& ask) -> std::pair<std::string, int> {
        try {
            ask();
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.domain(), QuelvoUpdater::safetyDomain);
            return {error.description(), error.code()};
        }
        return {"", 0};
    };
    // A candidate build whose rules the offered update fails: no framework, but answers.
    harness.info = InfoDictionary(json{{"CFBundleVersion", "42"},
                                       {"QuelvoUpdateChannel", "candidate"},
                                       {"QuelvoCandidateArchitecture", "x86_64"}});
    UpdateItem offered;
    // Build 43 is above the installed 42, so the refusal as not newer comes from the candidate
    // rules and not from the number.
    offered.build = "43";
    offered.channel = "candidate";
    offered.url = "https://downloads.zorvanta.invalid/releases/other.tar.gz";
    EXPECT_EQ(refusal([&] { updater().mayProceed(offered); }),
              std::make_pair(std::string(QuelvoUpdater::notNewerError), 2));
    EXPECT_EQ(refusal([&] { updater().mayPerformCheck(); }), std::make_pair(std::string(), 0));
    harness.runWithAppliedInputs();
    // The item that gave code 2 while idle gives code 1 now: being busy is decided before the
    // item's own rules.
    for (const auto& ask : std::vector<std::function<void()>>{
             [&] { updater().mayPerformCheck(); }, [&] { updater().mayProceed(offered); }}) {
        EXPECT_EQ(refusal(ask), std::make_pair(std::string(QuelvoUpdater::busyError), 1));
    }
}

TEST_F(QuelvoUpdaterTest, WithoutAModelEveryCheckIsRefusedAsBusy) {
    // Never attached, so there is no model to ask whether the program is idle, and that counts as
    // busy. check() and installWhenIdle() must still return without throwing.
    QuelvoUpdater alone(UpdaterPlatform{harness.main, transport, workers, installed(), {}});
    EXPECT_THROW(alone.mayPerformCheck(), UpdateError);
    EXPECT_FALSE(alone.canCheck());
    alone.check();
    alone.installWhenIdle();
    EXPECT_FALSE(alone.restartPending());
}

TEST_F(QuelvoUpdaterTest, TheOfferedChannelsFollowTheBuildsChannels) {
    struct Case {
        json info;
        std::set<std::string> channels;
    };
    // A candidate update channel wins over the release channel. An update channel of "nightly" is
    // passed over, so "beta" from the release channel counts. A release channel of
    // "private-next-pilot" adds nothing.
    const std::vector<Case> cases = {
        {{{"QuelvoUpdateChannel", "candidate"}, {"QuelvoReleaseChannel", "beta"}}, {"candidate"}},
        {{{"QuelvoReleaseChannel", "beta"}}, {"beta"}},
        {{{"QuelvoUpdateChannel", "nightly"}, {"QuelvoReleaseChannel", "beta"}}, {"beta"}},
        {{{"QuelvoReleaseChannel", "private-next-pilot"}}, {}},
        {json::object(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.dump());
        model_test::ModelHarness other;
        QuelvoUpdater built(UpdaterPlatform{other.main, transport, workers, installed(), {}});
        // No case has feed settings, so the channels are known even when updates are not
        // configured.
        built.attach(other.sharedModel(), InfoDictionary(c.info));
        EXPECT_EQ(built.allowedChannels(), c.channels);
    }
}

TEST_F(QuelvoUpdaterTest, APublicBetaBuildIsOfferedBetaChannelUpdates) {
    harness.info = InfoDictionary(json{{"CFBundleVersion", "42"},
                                       {"QuelvoReleaseChannel", "beta"},
                                       {BetaConfiguration::feedKey, feedURL()},
                                       {BetaConfiguration::publicKeyKey, key.publicKey()}});
    // The same offer is refused as ChannelNotAllowed in the table below, where the installed build
    // names no release channel.
    serve(Offer{"43", hostArchitecture(), "beta"});
    updater().check();
    ASSERT_TRUE(harness.settleUntil([&] { return !relaunches.empty(); }));
    EXPECT_EQ(treeDifference(installed(), folder.path() / "offered"), "");
}

// However the archive sets them, no one but the operator may change what the program loads,
// and nothing installed runs as another user.
TEST_F(QuelvoUpdaterTest, TheInstalledTreeKeepsNoSetIdBitsAndNoWritesForGroupOrOthers) {
    offerChanged([](const fs::path& offered) {
        // The set-id and sticky bits go, and so does writing for group and others: 06775 becomes
        // 0755, 01777 becomes 0755 and 0666 becomes 0644.
        fs::permissions(offered / "bin" / "zorvanta-quelvo", fs::perms(06775));
        fs::permissions(offered / "share", fs::perms(01777));
        fs::permissions(offered / "share" / "zorvanta-quelvo" / "Info.json", fs::perms(0666));
    });
    updater().check();
    ASSERT_TRUE(harness.settleUntil([&] { return !relaunches.empty(); }));
    const auto mode = [&](const fs::path& relative) {
        // permissions() includes the set-id and sticky bits, so one that was left over would make
        // the comparison fail.
        return unsigned(fs::symlink_status(installed() / relative).permissions());
    };
    EXPECT_EQ(mode("bin/zorvanta-quelvo"), 0755u);
    EXPECT_EQ(mode("share"), 0755u);
    EXPECT_EQ(mode("share/zorvanta-quelvo/Info.json"), 0644u);
}

// One row of the table: arrange() sets the replies before the first check, and `notice` is the
// exact text the operator must see afterwards.
struct Refusal {
    // Becomes part of the test's name, so it must be unique and hold letters and digits only.
    const char* name;
    std::function<void(QuelvoUpdaterTest&)> arrange;
    std::string notice;
};

class QuelvoUpdaterRefusalTest : public QuelvoUpdaterTest,
                                 public ::testing::WithParamInterface<Refusal> {};

std::string withoutEnclosure(std::string feed) {
    const auto start = feed.find("    <enclosure");
    // The 3 covers "/>" and the line end, so the whole line goes.
    const auto end = feed.find("/>\n", start) + 3;
    return feed.erase(start, end - start);
}

std::string withSecondItem(const std::string& feed) {
    const auto start = feed.find("  <item");
    // The 8 is the length of "</item>" with its line end; the copy goes in right behind the first
    // item.
    const auto end = feed.find("</item>\n") + 8;
    std::string twice = feed;
    return twice.insert(end, feed.substr(start, end - start));
}

const std::string notSigned = updateError(UpdateFailure::feedNotSigned).description();
const std::string notReadable = updateError(UpdateFailure::feedInvalid).description();
const std::string notInstallable = updateError(UpdateFailure::archiveInvalid).description();

// The notices are of two kinds: an intact offer that does not suit this build ends as upToDate,
// while a broken or insecure one shows its error's description.
INSTANTIATE_TEST_SUITE_P(
    Refusals, QuelvoUpdaterRefusalTest,
    ::testing::Values(
        Refusal{"TamperedFeed",
                [](QuelvoUpdaterTest& t) {
                    std::string feed = t.feedFor({});
                    std::string tampered = feed;
                    // Swaps ten characters for ten, so only the build digit differs from what was
                    // signed.
                    tampered.replace(tampered.find("build=\"43\""), 10, "build=\"44\"");
                    t.serve(feed, tampered);
                    t.serveArchive(t.archive);
                },
                notSigned},
        Refusal{"TamperedArchive",
                [](QuelvoUpdaterTest& t) {
                    t.serve();
                    std::string tampered = t.archive;
                    // Flips one bit and keeps the length, so the size in the feed still fits and
                    // the signature alone gives the change away.
                    tampered[tampered.size() / 2] ^= 0x01;
                    t.serveArchive(tampered);
                },
                updateError(UpdateFailure::archiveNotSigned).description()},
        Refusal{"LinkToAFolderOutsideTheTree",
                [](QuelvoUpdaterTest& t) {
                    t.offerChanged([](const fs::path& offered) {
                        // offerChanged() signs the altered archive again, so in the link cases the
                        // signatures hold and the archive's content must cause the refusal.
                        fs::create_symlink("/etc", offered / "share/link");
                    });
                },
                notInstallable},
        Refusal{"LinkUpAndOutOfTheTree",
                [](QuelvoUpdaterTest& t) {
                    t.offerChanged([](const fs::path& offered) {
                        // From share/zorvanta-quelvo two steps up reach the tree's root; the third
                        // and fourth leave it.
                        fs::create_symlink("../../../..", offered / "share/zorvanta-quelvo/link");
                    });
                },
                notInstallable},
        // Whatever is there once it is installed.
        Refusal{"LinkOutToNothingYet",
                [](QuelvoUpdaterTest& t) {
                    t.offerChanged([](const fs::path& offered) {
                        // Names a missing entry beside the tree, so a check that only resolves
                        // existing targets would not notice it.
                        fs::create_symlink("../../../planted",
                                           offered / "share/zorvanta-quelvo/link");
                    });
                },
                notInstallable},
        // Written out, the target stays inside; followed, the inner link makes it leave.
        Refusal{"LinkOutThroughAnotherLink",
                [](QuelvoUpdaterTest& t) {
                    t.offerChanged([](const fs::path& offered) {
                        fs::create_symlink(".", offered / "share/here");
                        // As text, share/here/here/../.. comes back to share. Followed, each
                        // "here" is share itself, so the first ".." reaches the root and the
                        // second leaves the tree.
                        fs::create_symlink("here/here/../..", offered / "share/out");
                    });
                },
                notInstallable},
        Refusal{"EqualBuild", [](QuelvoUpdaterTest& t) { t.serve(Offer{"42"}); },
                SoftwareUpdater::upToDate},
        Refusal{"OlderBuild", [](QuelvoUpdaterTest& t) { t.serve(Offer{"41"}); },
                SoftwareUpdater::upToDate},
        Refusal{"OtherArchitecture",
                [](QuelvoUpdaterTest& t) {
                    // Picks whichever architecture the host does not have, so the case holds on
                    // both.
                    const bool arm = std::string(hostArchitecture()) == "arm64";
                    t.serve(Offer{"43", arm ? "x86_64" : "arm64"});
                },
                SoftwareUpdater::upToDate},
        Refusal{"ChannelNotAllowed",
                [](QuelvoUpdaterTest& t) {
                    t.serve(Offer{"43", hostArchitecture(), "beta"});
                },
                SoftwareUpdater::upToDate},
        Refusal{"QueryOnTheEnclosure",
                [](QuelvoUpdaterTest& t) {
                    // Host and path are the usual ones; only the query differs.
                    t.serve(Offer{
                        "43", hostArchitecture(), {}, t.origin() + archivePath + "?mirror=1"});
                },
                updateError(UpdateFailure::downloadNotSecure).description()},
        Refusal{"PlainHttpEnclosure",
                [](QuelvoUpdaterTest& t) {
                    t.serve(Offer{"43",
                                  hostArchitecture(),
                                  {},
                                  "http://updates.quelvo.test" + std::string(archivePath)});
                },
                updateError(UpdateFailure::downloadNotSecure).description()},
        Refusal{"NoEnclosure",
                [](QuelvoUpdaterTest& t) {
                    // The edited feed is signed as it stands, so its signature holds and its shape
                    // is what gets refused.
                    const std::string feed = withoutEnclosure(t.feedFor({}));
                    t.serve(feed, feed);
                },
                notReadable},
        Refusal{"TwoItems",
                [](QuelvoUpdaterTest& t) {
                    const std::string feed = withSecondItem(t.feedFor({}));
                    t.serve(feed, feed);
                },
                notReadable},
        Refusal{"XmlEntities",
                [](QuelvoUpdaterTest& t) {
                    std::string feed = t.feedFor({});
                    // Nothing in the feed uses these entities, and even expanded `b` has only 80
                    // characters: declaring them is enough for the refusal.
                    feed.insert(feed.find("<feed>"),
                                "<!DOCTYPE feed [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                                "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]>\n");
                    t.serve(feed, feed);
                },
                notReadable},
        Refusal{"TenMegabyteFeed",
                [](QuelvoUpdaterTest& t) {
                    std::string feed = t.feedFor({});
                    // The padding is a comment, so the feed stays well-formed with its item intact
                    // and only its size can be at fault.
                    feed.insert(feed.find("</feed>"),
                                "<!--" + std::string(10'000'000, 'x') + "-->");
                    t.serve(feed, feed);
                },
                notReadable},
        Refusal{"SignatureOfTheWrongLength",
                [](QuelvoUpdaterTest& t) {
                    const std::string feed = t.feedFor({});
                    t.serve(feed, feed);
                    // Replaces the valid signature set by serve() with one a byte short of 64.
                    t.standIn.on(
                        "GET", "/appcast.xml.sig",
                        peers::StandInReply{200, {}, base64::encode(Bytes(63, 7)), "text/plain"});
                },
                notSigned},
        Refusal{"UnsignedFeed",
                [](QuelvoUpdaterTest& t) {
                    const std::string feed = t.feedFor({});
                    // This form of serve() registers no archive; the refusal has to come before
                    // one is needed.
                    t.serve(feed, feed);
                    t.standIn.on("GET", "/appcast.xml.sig",
                                 peers::StandInReply{404, {}, "", "text/plain"});
                },
                notSigned}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_P(QuelvoUpdaterRefusalTest, RefusesWithTheInstallTreeByteIdentical) {
    // Must come before the check, which fetches whatever is being served at that moment.
    GetParam().arrange(*this);
    checkToTheEnd();
    EXPECT_EQ(notice(), GetParam().notice);
    EXPECT_FALSE(sessionActive());
    EXPECT_FALSE(updater().restartPending());
    expectNothingInstalled();
}

}  // namespace
}  // namespace quelvo::updates_test
