/*
 * Checks what happens while the model is being built: how it reads the build's switches and the
 * relay configuration, clears a formerly seeded address from the settings and passes the
 * scoreboard placement to the engine. A test prepares the harness and then calls model(), whose
 * first call does the building; restart() builds again on the same harness. Where the settings
 * matter on disk, a second store opened on the same file reads them back, so the check does not
 * depend on values held in memory.
 */
#include <gtest/gtest.h>

#include "GameServiceDoubles.hpp"
#include "ModelHarness.hpp"
#include "RelayDoubles.hpp"
#include "ScriptedEngine.hpp"
#include "base/PregameURL.hpp"
#include "model/BroadcastState.hpp"
#include "model/ContentControls.hpp"
#include "model/GameLoading.hpp"
#include "model/PreflightChecks.hpp"
#include "model/RelayTest.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo::model_test {
namespace {

// The build's Info.json as the program reads it from its installed file.
InfoDictionary infoFile(const peers::TemporaryFolder& folder, const std::string& text) {
    // The text passes through a real file and the program's own reading, so wrong types are met as
    // they come out of parsing.
    return InfoDictionary::read(folder.write("Info.json", text));
}

class ModelConstructionTest : public ::testing::Test {
  protected:
    // Has to run before the first model() call, which hands the store to the model.
    void useSettingsFile() {
        harness.defaults = std::make_shared<FileDefaultsStore>(folder.path() / "settings.json");
    }

    // Outlives the harness, which is declared after it, so the settings file stays in place while
    // the model exists.
    peers::TemporaryFolder folder;
    ModelHarness harness;
};

TEST_F(ModelConstructionTest, SwitchesOfTheWrongTypeCountAsAbsent) {
    struct Case {
        const char* name;
        const char* info;
        bool adHoc;
        bool diagnostics;
    };
    // The two switches have opposite defaults. Ad-hoc games are allowed unless the value is false,
    // so the text "no" still allows them; diagnostics need both a true and the pilot channel, so
    // the text "true" leaves them off.
    const Case cases[] = {
        {"empty", "{}", true, false},
        {"ad-hoc as text", R"({"QuelvoAdHocEnabled": "no"})", true, false},
        {"ad-hoc off", R"({"QuelvoAdHocEnabled": false})", false, false},
        {"diagnostics in the pilot channel",
         R"({"QuelvoReleaseChannel": "private-next-pilot",
             "QuelvoScoreboardDiagnosticsEnabled": true})",
         true, true},
        {"diagnostics in another channel",
         R"({"QuelvoReleaseChannel": "beta", "QuelvoScoreboardDiagnosticsEnabled": true})", true,
         false},
        {"channel of the wrong type",
         R"({"QuelvoReleaseChannel": 7, "QuelvoScoreboardDiagnosticsEnabled": true})", true, false},
        {"diagnostics as text",
         R"({"QuelvoReleaseChannel": "private-next-pilot",
             "QuelvoScoreboardDiagnosticsEnabled": "true"})",
         true, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder and harness, because a harness builds its model only once
        // and the file name is the same.
        peers::TemporaryFolder files;
        ModelHarness h;
        h.info = infoFile(files, c.info);
        EXPECT_EQ(h.model().content().diagnosticsEnabled(), c.diagnostics) << c.name;
        bool created = true;
        // A refusal shows as a QuelvoError. An exception of another type is not caught here and
        // fails the test.
        try {
            h.model().loading().createAdHoc(youtubeAdHoc());
        } catch (const QuelvoError&) {
            created = false;
        }
        EXPECT_EQ(created, c.adHoc) << c.name;
    }
}

TEST_F(ModelConstructionTest, ThePairingTestBuildWithoutAConfigurationIsARelayBuildThatCannotSend) {
    // The pairing double supplies no configuration, so the bundle identifier alone makes this a
    // relay build. It still gets the test code, but the missing configuration blocks sending.
    harness.info =
        infoFile(folder, R"({"CFBundleIdentifier": "invalid.zorvanta.quelvo.mac.pairingtest"})");
    QuelvoModel& model = harness.model();
    EXPECT_TRUE(model.relaySetup().configurationInvalid);
    EXPECT_FALSE(model.relaySetup().configuration);
    EXPECT_TRUE(model.broadcast().relayTestMode());
    EXPECT_EQ(model.broadcast().gameCode().get(), "40619");
    EXPECT_EQ(model.checks().publishBlocker(), "Relay configuration unavailable.");
}

TEST_F(ModelConstructionTest, OnlyARelayBuildStartsWithTheTestCode) {
    struct Case {
        const char* name;
        const char* info;
        bool unreadable;
        bool configured;
        const char* code;
    };
    // A configuration that cannot be read still marks a relay build: the code is filled in while
    // the configuration stays empty. Without one and without an error, the code stays empty too.
    const Case cases[] = {
        {"another build", R"({"CFBundleIdentifier": "invalid.zorvanta.Quelvo.preview"})", false,
         false, ""},
        {"identifier of the wrong type", R"({"CFBundleIdentifier": 5})", false, false, ""},
        {"configuration read", "{}", false, true, "40619"},
        {"configuration unreadable", "{}", true, false, "40619"},
    };
    for (const Case& c : cases) {
        peers::TemporaryFolder files;
        ModelHarness h;
        h.info = infoFile(files, c.info);
        // Makes the double throw when the model asks for its configuration, so it must be set
        // before model().
        h.relayPairing->configurationUnreadable = c.unreadable;
        if (c.configured) h.relayPairing->configuration = builtInRelayTest();
        QuelvoModel& model = h.model();
        EXPECT_EQ(model.broadcast().gameCode().get(), c.code) << c.name;
        EXPECT_EQ(model.relaySetup().configurationInvalid, c.unreadable) << c.name;
        EXPECT_EQ(model.relaySetup().configuration.has_value(), c.configured) << c.name;
    }
}

TEST_F(ModelConstructionTest, TheFormerlySeededAddressIsClearedOnTheFirstStartOnly) {
    useSettingsFile();
    const std::string kiosk(PregameURL::formerKiosk);
    harness.defaults->setString("quelvo.pregameURL", kiosk);
    EXPECT_EQ(harness.model().content().pregameURL().get(), "");
    // Opened anew on the same file, so it proves that the clearing was saved and not only applied
    // in memory.
    FileDefaultsStore reread(folder.path() / "settings.json");
    EXPECT_EQ(reread.stringValue("quelvo.pregameURL"), "");
    // This marker is what lets a later start tell an operator's choice from the seeded address.
    EXPECT_EQ(reread.boolValue("quelvo.breakURLSeedRemoved"), true);

    // The operator chooses that very page later: it stays from then on.
    harness.defaults->setString("quelvo.pregameURL", kiosk);
    // The next start gets a store that has only what the file holds, as a restarted program would.
    harness.defaults = std::make_shared<FileDefaultsStore>(folder.path() / "settings.json");
    EXPECT_EQ(harness.restart().content().pregameURL().get(), kiosk);
    EXPECT_EQ(harness.defaults->stringValue("quelvo.pregameURL"), kiosk);
}

TEST_F(ModelConstructionTest, EveryStartWritesBothKeysOfTheSeedRemoval) {
    useSettingsFile();
    // Nothing was stored before this start, yet both keys are expected in the file afterwards.
    harness.model();
    FileDefaultsStore first(folder.path() / "settings.json");
    EXPECT_EQ(first.stringValue("quelvo.pregameURL"), "");
    EXPECT_EQ(first.boolValue("quelvo.breakURLSeedRemoved"), true);

    // A marker lost in between is written again, with the address kept.
    harness.defaults->setString("quelvo.pregameURL", "https://school.example/break");
    harness.defaults->remove("quelvo.breakURLSeedRemoved");
    harness.defaults = std::make_shared<FileDefaultsStore>(folder.path() / "settings.json");
    harness.restart();
    FileDefaultsStore second(folder.path() / "settings.json");
    EXPECT_EQ(second.stringValue("quelvo.pregameURL"), "https://school.example/break");
    EXPECT_EQ(second.boolValue("quelvo.breakURLSeedRemoved"), true);
}

// Stands for the settings file, whose every write is synced on the main thread.
class CountingDefaultsStore final : public DefaultsStore {
  public:
    int writes = 0;

  protected:
    // Drops the data and only counts. Values can still be read back from the same object, which
    // the harness keeps across restart().
    void persist(const nlohmann::json&) override { ++writes; }
};

TEST_F(ModelConstructionTest, AFirstStartWritesTheSettingsOnceAndALaterOneNotAtAll) {
    auto settings = std::make_shared<CountingDefaultsStore>();
    harness.defaults = settings;
    harness.model();
    // Both keys must arrive in a single write; saving them one after the other would count 2.
    EXPECT_EQ(settings->writes, 1);
    EXPECT_EQ(settings->stringValue("quelvo.pregameURL"), "");
    EXPECT_EQ(settings->boolValue("quelvo.breakURLSeedRemoved"), true);
    // Both keys are already present, so the count has to stay at 1.
    harness.restart();
    EXPECT_EQ(settings->writes, 1);
}

TEST_F(ModelConstructionTest, AnUnwritableSettingsFileStillLetsTheModelStart) {
    harness.defaults = std::make_shared<FileDefaultsStore>(folder.path() / "sub" / "settings.json");
    // A file where the settings' folder would go: every write fails.
    folder.write("sub", "in the way");
    // The call must return normally: an exception from the failed write would end the test here.
    EXPECT_EQ(harness.model().content().pregameURL().get(), "");
}

TEST_F(ModelConstructionTest, ThePlacementReachesTheEngineOnceAtStart) {
    harness.model();
    // Exactly one call is expected, so a start that sent the placement twice would fail as well.
    EXPECT_EQ(harness.engine->callsStartingWith("setScoreboardPlacement").size(), 1u);
}

}  // namespace
}  // namespace quelvo::model_test
