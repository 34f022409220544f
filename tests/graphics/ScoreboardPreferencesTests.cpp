/*
 * Checks how style and placement choices are kept per sport in a settings store and found again.
 * Sport names are folded to canonical keys on reading and writing. A lookup takes the stored entry
 * if it names a real style or placement and otherwise the sport default; for placements, an older
 * single setting comes in between when the sport has no entry. Each change writes a whole map, and
 * a refused write must leave the reported choices as they were.
 */
#include "graphics/ScoreboardPreferences.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/InMemoryDefaultsStore.hpp"

namespace quelvo {
namespace {

// The keys begin with the "quelvo" prefix given to ScoreboardPreferences. They are spelled out
// here so that a changed key, which would orphan saved choices, fails a test.
const std::string stylesKey = "quelvo.scoreboardStylesBySport";
const std::string placementsKey = "quelvo.scoreboardPlacementsBySport";
const std::string legacyKey = "quelvo.scoreboardPlacement";

// Settings that refuse every write once told to, as a full disk would.
class RefusingDefaultsStore final : public DefaultsStore {
  public:
    bool refusing = false;

  protected:
    // The exception has to travel out of the setter and through ScoreboardPreferences for the
    // tests to see it.
    void persist(const nlohmann::json&) override {
        if (refusing) throw std::runtime_error("disk full");
    }
};

class ScoreboardPreferencesTest : public ::testing::Test {
  protected:
    // Records the key of each change the store announces. The set-up writes of a test can land
    // here too, so tests clear the list before the step they examine.
    ScoreboardPreferencesTest() {
        defaults.changed().connect([this](const std::string& key) { writes.push_back(key); });
    }

    // Builds a new reader on the shared store, so tests put their stored values in place before
    // calling it.
    ScoreboardPreferences preferences() { return ScoreboardPreferences(defaults, "quelvo"); }

    InMemoryDefaultsStore defaults;
    std::vector<std::string> writes;
};

TEST_F(ScoreboardPreferencesTest, FoldsStoredAliasesOntoCanonicalKeys) {
    struct Case {
        const char* name;
        StringDictionary stored;
        StringDictionary read;
    };
    // "hockey" sorts before "ice hockey", so a plain rule of the later key winning would give
    // compact in the third case; the canonical key needs precedence of its own. An unknown value
    // such as "neon" stays in the map and is passed over only at lookup.
    const Case cases[] = {
        {"CanonicalWins",
         {{"Water Polo", "clear"}, {"water_polo", "compact"}},
         {{"water_polo", "compact"}}},
        // Neither is canonical: "Water Polo" sorts first (a space before every letter) and the
        // later key overwrites it.
        {"LaterAliasWins",
         {{"Water Polo", "clear"}, {"WaterPolo", "compact"}},
         {{"water_polo", "compact"}}},
        {"CanonicalWinsOverALaterAlias",
         {{"hockey", "clear"}, {"ice hockey", "compact"}},
         {{"hockey", "clear"}}},
        {"InvalidValuesKept", {{"Soccer", "neon"}}, {{"soccer", "neon"}}},
    };
    for (const auto& c : cases) {
        defaults.setDictionary(stylesKey, c.stored);
        writes.clear();
        const auto read = preferences();
        EXPECT_EQ(read.styles(), c.read) << c.name;
        EXPECT_TRUE(writes.empty()) << c.name << ": reading wrote";
    }
}

// A string and an array stand where dictionaries belong. Both read as no entries, without an
// error, and the Basketball defaults apply.
TEST_F(ScoreboardPreferencesTest, TreatsStoredValuesOfAnotherKindAsEmpty) {
    defaults.setString(stylesKey, "compact");
    defaults.setStringArray(placementsKey, {"topLeft"});
    const auto read = preferences();
    EXPECT_TRUE(read.styles().empty());
    EXPECT_TRUE(read.placements().empty());
    EXPECT_EQ(read.style("Basketball"), "sportsTV");
    EXPECT_EQ(read.placement("Basketball"), "bottomCenter");
}

// "Compact" fails on its capital letter and "middle" is no placement, so soccer gets its defaults.
// The tennis values differ from the tennis defaults, which shows that valid entries are used.
TEST_F(ScoreboardPreferencesTest, UsesTheSportDefaultForMissingOrInvalidEntries) {
    defaults.setDictionary(stylesKey, {{"soccer", "Compact"}, {"tennis", "clear"}});
    defaults.setDictionary(placementsKey, {{"soccer", "middle"}, {"tennis", "topRight"}});
    const auto read = preferences();
    EXPECT_EQ(read.style("Soccer"), "classic");
    EXPECT_EQ(read.placement("Soccer"), "topLeft");
    EXPECT_EQ(read.style("TENNIS"), "clear");
    EXPECT_EQ(read.placement("Tennis"), "topRight");
    EXPECT_EQ(read.style("Basketball"), "sportsTV");
}

TEST_F(ScoreboardPreferencesTest, ServesTheLegacyPlacementUntilASportHasAnEntry) {
    defaults.setString(legacyKey, "bottomRight");
    auto prefs = preferences();
    for (const char* sport : {"Soccer", "Basketball", "Other"}) {
        EXPECT_EQ(prefs.placement(sport), "bottomRight") << sport;
    }
    EXPECT_EQ(prefs.placement(std::nullopt), "bottomRight");
    // The reset stores an entry for soccer, and that entry hides the legacy value. Sports without
    // an entry still get bottomRight.
    prefs.reset("soccer");
    EXPECT_EQ(prefs.placement("Soccer"), "topLeft");
    EXPECT_EQ(prefs.placement("Basketball"), "bottomRight");
    EXPECT_EQ(defaults.stringValue(legacyKey), "bottomRight") << "never written or removed";
}

TEST_F(ScoreboardPreferencesTest, IgnoresAnInvalidLegacyPlacement) {
    defaults.setString(legacyKey, "center");
    EXPECT_EQ(preferences().placement("Basketball"), "bottomCenter");
}

TEST_F(ScoreboardPreferencesTest, WritesTheWholeMapOnEveryChange) {
    defaults.setDictionary(stylesKey, {{"Water Polo", "neon"}});
    auto prefs = preferences();
    prefs.setStyle("compact", "Volleyball");
    // The old alias is rewritten under its canonical key along with the new entry, and its unknown
    // value survives.
    EXPECT_EQ(defaults.dictionaryValue(stylesKey),
              (StringDictionary{{"volleyball", "compact"}, {"water_polo", "neon"}}));
    prefs.setPlacement("topRight", "Ice Hockey");
    EXPECT_EQ(defaults.dictionaryValue(placementsKey), (StringDictionary{{"hockey", "topRight"}}));
    EXPECT_EQ(prefs.style("volleyball"), "compact");
    EXPECT_EQ(prefs.placement("hockey"), "topRight");

    // A new reader sees what was written.
    const auto again = preferences();
    EXPECT_EQ(again.style("Volleyball"), "compact");
    EXPECT_EQ(again.placement("Ice Hockey"), "topRight");
}

TEST_F(ScoreboardPreferencesTest, StoresNothingForNamesOutsideTheEnumerations) {
    auto prefs = preferences();
    writes.clear();
    prefs.setStyle("Classic", "Soccer");
    prefs.setStyle("", "Soccer");
    // Only a reset may store "automatic"; as a choice it is refused like any other unknown name.
    prefs.setPlacement("automatic", "Soccer");
    prefs.setPlacement("TopLeft", "Soccer");
    EXPECT_TRUE(writes.empty());
    // Not even an empty dictionary was stored.
    EXPECT_FALSE(defaults.dictionaryValue(stylesKey));
    EXPECT_TRUE(prefs.styles().empty());
}

TEST_F(ScoreboardPreferencesTest, ResetsASportToItsDefaults) {
    auto prefs = preferences();
    prefs.setStyle("compact", "Soccer");
    prefs.setPlacement("bottomRight", "Soccer");
    prefs.setStyle("clear", "Tennis");
    writes.clear();
    prefs.reset("SOCCER");
    // One write for each map, styles first.
    EXPECT_EQ(writes, (std::vector<std::string>{stylesKey, placementsKey}));
    EXPECT_EQ(defaults.dictionaryValue(stylesKey), (StringDictionary{{"tennis", "clear"}}));
    // The style entry is removed, but the placement entry becomes "automatic". Without that marker
    // a legacy placement would show through again after a reset.
    EXPECT_EQ(defaults.dictionaryValue(placementsKey), (StringDictionary{{"soccer", "automatic"}}));
    EXPECT_EQ(prefs.style("Soccer"), "classic");
    EXPECT_EQ(prefs.placement("Soccer"), "topLeft");
}

TEST(ScoreboardPreferences, ChangesNothingWhenTheStoreRefusesAWrite) {
    RefusingDefaultsStore defaults;
    ScoreboardPreferences prefs(defaults, "quelvo");
    // This write succeeds, so there is an earlier choice for the refused ones to leave intact.
    prefs.setStyle("clear", "Soccer");
    defaults.refusing = true;
    EXPECT_THROW(prefs.setStyle("compact", "Soccer"), std::runtime_error);
    EXPECT_THROW(prefs.setPlacement("topRight", "Soccer"), std::runtime_error);
    EXPECT_THROW(prefs.reset("Soccer"), std::runtime_error);
    // Would be "compact" if the choice were changed before the store had accepted it.
    EXPECT_EQ(prefs.style("Soccer"), "clear");
    EXPECT_EQ(prefs.placement("Soccer"), "topLeft");
    EXPECT_EQ(prefs.styles(), (StringDictionary{{"soccer", "clear"}}));
    EXPECT_TRUE(prefs.placements().empty());
}

TEST(ScoreboardPreferences, KeepsTheChoicesInTheSettingsFileAcrossRuns) {
    // Declared before the stores, so the folder outlives them.
    peers::TemporaryFolder temporary;
    const auto file = temporary.path() / "zorvanta-quelvo" / "defaults.json";
    {
        // The inner scope ends the first store before a second opens the same path, so the values
        // below must come from the file.
        FileDefaultsStore defaults(file);
        ScoreboardPreferences prefs(defaults, "quelvo");
        prefs.setStyle("clear", "Flag Football");
        prefs.setPlacement("topCenter", "Flag Football");
        prefs.reset("Tennis");
    }
    FileDefaultsStore defaults(file);
    const ScoreboardPreferences prefs(defaults, "quelvo");
    EXPECT_EQ(prefs.style("flag football"), "clear");
    EXPECT_EQ(prefs.placement("FLAG_FOOTBALL"), "topCenter");
    // Tennis never had a choice, yet the reset still stored its marker, while the style map below
    // gained no tennis entry.
    EXPECT_EQ(prefs.placements().at("tennis"), "automatic");
    EXPECT_EQ(defaults.dictionaryValue(stylesKey), (StringDictionary{{"flag_football", "clear"}}));
}

}  // namespace
}  // namespace quelvo
