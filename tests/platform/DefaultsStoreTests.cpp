/*
 * Runs one contract against the in-memory and the file store through their common interface, then
 * tests what only the file store has: persistence, strict reading, damaged files, reloading and
 * writes that take effect together or not at all. Each test gets a fresh fixture and so a folder
 * of its own, which keeps stores apart. Write failures are provoked by placing a plain file where
 * the store's folder should be.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"
#include "platform/FileError.hpp"
#include "platform/InMemoryDefaultsStore.hpp"

namespace quelvo {
namespace {

using nlohmann::json;

// Every store behaves the same to its user; the file one must also survive a new instance.
struct StoreKind {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    std::string name;
    // Takes a path even for the store that needs none, so both kinds fit one signature.
    std::function<std::unique_ptr<DefaultsStore>(const std::filesystem::path& file)> make;

    // GoogleTest finds this through the argument's type; without it a failure would show the
    // parameter as raw bytes.
    friend void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }
};

class DefaultsStoreContract : public testing::TestWithParam<StoreKind> {
  protected:
    std::unique_ptr<DefaultsStore> makeStore() {
        return GetParam().make(temporary.path() / "defaults.json");
    }

    // Belongs to the fixture and so outlives the store, which each test holds as a local variable.
    peers::TemporaryFolder temporary;
};

TEST_P(DefaultsStoreContract, KeepsEachTypeOfValue) {
    const auto store = makeStore();
    store->setBool("quelvo.uppercaseScoreboardNames", true);
    store->setInteger("audioDelay.v1.commentary.cam.mode.mic", -2000);
    store->setDouble("quelvo.scorekeeperPageScale", 0.85);
    store->setString("quelvo.pregameURL", "https://example.test/wait?x=\"1\"");
    // An empty key and text outside ASCII are ordinary content here, as is the empty list element
    // below.
    store->setDictionary("quelvo.scoreboardStylesBySport", {{"football", "classic"}, {"", "ü"}});
    store->setStringArray("quelvo.list", {"a", "", "c"});

    EXPECT_EQ(store->boolValue("quelvo.uppercaseScoreboardNames"), true);
    EXPECT_EQ(store->integerValue("audioDelay.v1.commentary.cam.mode.mic"), -2000);
    // Exact equality is intended: the stored form must give back the very same double, not a near
    // one.
    EXPECT_EQ(store->doubleValue("quelvo.scorekeeperPageScale"), 0.85);
    EXPECT_EQ(store->stringValue("quelvo.pregameURL"), "https://example.test/wait?x=\"1\"");
    EXPECT_EQ(store->dictionaryValue("quelvo.scoreboardStylesBySport"),
              (StringDictionary{{"football", "classic"}, {"", "ü"}}));
    EXPECT_EQ(store->stringArrayValue("quelvo.list"), (StringArray{"a", "", "c"}));
    EXPECT_EQ(store->stringValue("quelvo.absent"), std::nullopt);
}

TEST_P(DefaultsStoreContract, AValueOfAnotherTypeReadsAsAbsent) {
    const auto store = makeStore();
    // Text that looks like a boolean must stay text; nothing is converted on reading.
    store->setString("text", "true");
    store->setBool("flag", true);
    store->setInteger("number", 1);
    store->setDouble("fraction", 1.5);

    EXPECT_EQ(store->boolValue("text"), std::nullopt);
    EXPECT_EQ(store->integerValue("text"), std::nullopt);
    EXPECT_EQ(store->stringValue("flag"), std::nullopt);
    EXPECT_EQ(store->integerValue("flag"), std::nullopt);
    EXPECT_EQ(store->boolValue("number"), std::nullopt);
    EXPECT_EQ(store->stringArrayValue("number"), std::nullopt);
    // Absent, not cut down to 1: a fraction is never rounded to satisfy an integer read.
    EXPECT_EQ(store->integerValue("fraction"), std::nullopt);
    EXPECT_EQ(store->dictionaryValue("text"), std::nullopt);
    // A whole number is still a number where a double is asked for.
    EXPECT_EQ(store->doubleValue("number"), 1.0);
}

TEST_P(DefaultsStoreContract, AnnouncesChangesButNotRewritesOfTheSameValue) {
    const auto store = makeStore();
    std::vector<std::string> changes;
    // The list is compared without waiting, so an announcement has to arrive before the setter
    // returns.
    store->changed().connect([&](const std::string& key) { changes.push_back(key); });

    store->setString("quelvo.breakMessage", "intermission");
    store->setString("quelvo.breakMessage", "intermission");
    store->setString("quelvo.breakMessage", "startingSoon");
    store->remove("quelvo.breakMessage");
    store->remove("quelvo.breakMessage");

    // Five calls give three announcements: the first set, the change to "startingSoon" and the
    // first remove. The repeated set and the repeated remove change nothing and stay silent.
    EXPECT_EQ(changes, (std::vector<std::string>{"quelvo.breakMessage", "quelvo.breakMessage",
                                                 "quelvo.breakMessage"}));
    EXPECT_EQ(store->stringValue("quelvo.breakMessage"), std::nullopt);
}

TEST_P(DefaultsStoreContract, RefusesValuesJsonCannotHold) {
    const auto store = makeStore();
    store->setDouble("scale", 1.0);
    store->setString("text", "kept");
    // These bytes are not UTF-8: 0xff never occurs in it, 0xc3 needs a second byte, and 0x80
    // cannot start a character. They are tried as a value, as a key and as a list element.
    EXPECT_THROW(store->setString("text", "\xff\xfe"), std::invalid_argument);
    EXPECT_THROW(store->setBool("\xc3", true), std::invalid_argument);
    EXPECT_THROW(store->setStringArray("list", {"ok", "\x80"}), std::invalid_argument);
    EXPECT_EQ(store->stringValue("text"), "kept");
    // One bad element refuses the whole list; the good "ok" is not kept on its own.
    EXPECT_EQ(store->stringArrayValue("list"), std::nullopt);
    // JSON has no notation for NaN or infinity, so both are refused on setting and the earlier 1.0
    // remains.
    EXPECT_THROW(store->setDouble("scale", std::numeric_limits<double>::quiet_NaN()),
                 std::invalid_argument);
    EXPECT_THROW(store->setDouble("scale", std::numeric_limits<double>::infinity()),
                 std::invalid_argument);
    EXPECT_EQ(store->doubleValue("scale"), 1.0);
}

// The last function names the instances, giving for example
// Stores/DefaultsStoreContract.KeepsEachTypeOfValue/File in place of an index.
INSTANTIATE_TEST_SUITE_P(
    Stores, DefaultsStoreContract,
    testing::Values(StoreKind{"InMemory",
                              [](const std::filesystem::path&) {
                                  return std::make_unique<InMemoryDefaultsStore>();
                              }},
                    StoreKind{"File",
                              [](const std::filesystem::path& file) {
                                  return std::make_unique<FileDefaultsStore>(file);
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return info.param.name; });

class FileDefaultsStoreTest : public testing::Test {
  protected:
    // The middle folder does not exist at first, so a store's first write has to create it. Tests
    // that put a file there by hand create the folder themselves.
    std::filesystem::path file() const {
        return temporary.path() / "zorvanta-quelvo" / "defaults.json";
    }

    peers::TemporaryFolder temporary;
};

TEST_F(FileDefaultsStoreTest, ANewInstanceReadsWhatWasWrittenAndTheFileIsPrivate) {
    {
        // The inner scope ends this instance, so the second one can know the values only from the
        // file.
        FileDefaultsStore store(file());
        store.setBool("quelvo.breakURLSeedRemoved", true);
        // 9223372036854775807 has no exact double, so this fails if integers pass through floating
        // point on the way.
        store.setInteger("big", std::numeric_limits<std::int64_t>::max());
        store.setDouble("scale", 0.75);
        store.setDictionary("map", {{"soccer", "bottomLeft"}});
        store.setStringArray("list", {"x"});
        store.setString("text", "é\n");
    }
    FileDefaultsStore reopened(file());
    EXPECT_EQ(reopened.boolValue("quelvo.breakURLSeedRemoved"), true);
    EXPECT_EQ(reopened.integerValue("big"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(reopened.doubleValue("scale"), 0.75);
    EXPECT_EQ(reopened.dictionaryValue("map"), (StringDictionary{{"soccer", "bottomLeft"}}));
    EXPECT_EQ(reopened.stringArrayValue("list"), StringArray{"x"});
    EXPECT_EQ(reopened.stringValue("text"), "é\n");
    // Shows that the file was accepted as it stood and not set aside as damaged.
    EXPECT_EQ(reopened.keptDamagedFile(), std::nullopt);

    struct stat status {};
    ASSERT_EQ(::stat(file().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_TRUE(json::parse(temporary.read("zorvanta-quelvo/defaults.json")).is_object());
}

TEST_F(FileDefaultsStoreTest, ReadsHandWrittenValuesStrictlyByType) {
    std::filesystem::create_directories(file().parent_path());
    temporary.write("zorvanta-quelvo/defaults.json", R"({
        "tooBig": 18446744073709551615, "negative": -5, "fraction": 2.5,
        "mixedMap": {"a": "b", "c": 1}, "mixedList": ["a", 2], "nullValue": null
    })");
    FileDefaultsStore store(file());

    // 18446744073709551615 fits an unsigned 64-bit integer but not a signed one; it must read as
    // absent and not wrap to -1.
    EXPECT_EQ(store.integerValue("tooBig"), std::nullopt);
    EXPECT_EQ(store.integerValue("negative"), -5);
    EXPECT_EQ(store.integerValue("fraction"), std::nullopt);
    // One element of the wrong type makes the whole map absent, and likewise the list below,
    // instead of dropping just that element.
    EXPECT_EQ(store.dictionaryValue("mixedMap"), std::nullopt);
    EXPECT_EQ(store.stringArrayValue("mixedList"), std::nullopt);
    EXPECT_EQ(store.stringValue("nullValue"), std::nullopt);
    EXPECT_EQ(store.boolValue("nullValue"), std::nullopt);
}

TEST_F(FileDefaultsStoreTest, KeepsADamagedFileAsideAndStartsEmpty) {
    std::filesystem::create_directories(file().parent_path());
    // A cut-off object, two valid JSON texts that are not objects, and an empty file: all four
    // count as damaged.
    const std::vector<std::string> damaged = {"{\"quelvo.pregameURL\": \"https://", "[1, 2]",
                                              "\"text\"", ""};
    for (std::size_t i = 0; i < damaged.size(); ++i) {
        temporary.write("zorvanta-quelvo/defaults.json", damaged[i]);
        FileDefaultsStore store(file());
        EXPECT_EQ(store.stringValue("quelvo.pregameURL"), std::nullopt);

        // Files kept in earlier rounds stay in the folder, so each round needs the next free name:
        // .damaged, .damaged-2, .damaged-3, .damaged-4.
        const std::string suffix = i == 0 ? ".damaged" : ".damaged-" + std::to_string(i + 1);
        ASSERT_EQ(store.keptDamagedFile(), file().string() + suffix);
        // Writing must work again at once, and the two checks below show that it fills a new file
        // while the kept copy retains its original bytes.
        store.setBool("quelvo.breakURLSeedRemoved", true);
        EXPECT_EQ(temporary.read("zorvanta-quelvo/defaults.json" + suffix), damaged[i]);
        EXPECT_EQ(FileDefaultsStore(file()).boolValue("quelvo.breakURLSeedRemoved"), true);
    }
}

TEST_F(FileDefaultsStoreTest, ReloadSeesAnotherInstancesWriteAndAnnouncesWhatChanged) {
    FileDefaultsStore first(file());
    first.setString("kept", "same");
    first.setString("changed", "before");
    first.setString("removed", "gone soon");

    // Opened after the first store's writes, so it starts from all three values. The first store
    // is not told of the changes made here until it reloads.
    FileDefaultsStore second(file());
    second.setString("changed", "after");
    second.remove("removed");
    second.setInteger("added", 3);

    std::vector<std::string> changes;
    // Connected only now, so the list holds what reload announces and not the first store's own
    // writes.
    first.changed().connect([&](const std::string& key) { changes.push_back(key); });
    first.reload();

    EXPECT_EQ(first.stringValue("changed"), "after");
    EXPECT_EQ(first.stringValue("removed"), std::nullopt);
    EXPECT_EQ(first.integerValue("added"), 3);
    EXPECT_EQ(first.stringValue("kept"), "same");
    // The order of announcements is not promised, so they are sorted before comparing. "kept" must
    // be missing because its value did not change.
    std::sort(changes.begin(), changes.end());
    EXPECT_EQ(changes, (std::vector<std::string>{"added", "changed", "removed"}));
}

TEST_F(FileDefaultsStoreTest, SeveralValuesAreWrittenTogetherOrNotAtAll) {
    {
        FileDefaultsStore store(file());
        store.setBool("quelvo.breakURLSeedRemoved", true);
        std::vector<std::string> changes;
        // Connected after the flag was set. The batch below sets that flag to the same value
        // again, so only the address is announced.
        store.changed().connect([&](const std::string& key) { changes.push_back(key); });
        store.setValues({{"quelvo.pregameURL", std::string("https://school.example/break")},
                         {"quelvo.breakURLSeedRemoved", true}});
        EXPECT_EQ(changes, std::vector<std::string>{"quelvo.pregameURL"});
    }
    FileDefaultsStore reread(file());
    EXPECT_EQ(reread.stringValue("quelvo.pregameURL"), "https://school.example/break");
    EXPECT_EQ(reread.boolValue("quelvo.breakURLSeedRemoved"), true);

    // Neither is kept when the file cannot be written, and a text JSON cannot hold refuses both.
    FileDefaultsStore blocked(temporary.path() / "blocker" / "defaults.json");
    // Written after the store was constructed, so construction meets nothing but a missing file;
    // from here on the parent cannot be a folder and saving fails.
    temporary.write("blocker", "a file where the folder should be");
    EXPECT_THROW(blocked.setValues({{"a", true}, {"b", std::string("text")}}), FileError);
    // The valid "a" precedes the invalid "b", so this would catch a store that keeps values one by
    // one before checking them all.
    EXPECT_THROW(reread.setValues({{"a", true}, {"b", std::string("\xff")}}),
                 std::invalid_argument);
    // Asks the live stores and not new ones: after a refused batch their values in memory must
    // also be unchanged.
    for (const DefaultsStore* store :
         {static_cast<DefaultsStore*>(&blocked), static_cast<DefaultsStore*>(&reread)}) {
        EXPECT_EQ(store->boolValue("a"), std::nullopt);
        EXPECT_EQ(store->stringValue("b"), std::nullopt);
    }
}

TEST_F(FileDefaultsStoreTest, AChangeThatCannotBeWrittenThrowsAndKeepsTheOldValue) {
    FileDefaultsStore store(temporary.path() / "blocker" / "defaults.json");
    temporary.write("blocker", "a file where the folder should be");
    int changes = 0;
    store.changed().connect([&](const std::string&) { ++changes; });

    // A failed save must leave no trace: readers still see the old state, here an absent value,
    // and listeners are not told of a change that did not last.
    EXPECT_THROW(store.setString("quelvo.scoreboardColor", "#112233"), FileError);
    EXPECT_EQ(store.stringValue("quelvo.scoreboardColor"), std::nullopt);
    EXPECT_EQ(changes, 0);
}

TEST(FileDefaultsStorePath, LivesInTheConfigurationFolder) {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // The expected path is built from this variable, so there is nothing to compare with when it
    // is unset.
    if (configHome == nullptr) GTEST_SKIP() << "XDG_CONFIG_HOME is not set";
    EXPECT_EQ(FileDefaultsStore::standardPath(),
              std::filesystem::path(configHome) / "zorvanta-quelvo" / "defaults.json");
}

}  // namespace
}  // namespace quelvo
