/*
 * Exercises the on-disk queue of health reports: enqueue writes an entry as its own JSON file,
 * pending reads the folder back in order and tidies it, and remove deletes one entry. The fixture
 * runs these operations to completion on a manual executor and turns their outcomes into a name,
 * an error text or a list. Age is judged against the time passed to pending, so tests choose that
 * time or a file's timestamps instead of waiting. Several tests place files in the folder
 * directly, to show how the queue treats what it did not write.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/QuelvoError.hpp"
#include "organization/TaskRunning.hpp"
#include "peers/ScratchFilesystem.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/AtomicFile.hpp"
#include "platform/FileError.hpp"
#include "schoolhealth/QuelvoHealthOutbox.hpp"

namespace quelvo {
namespace {

using namespace std::chrono_literals;
using Item = QuelvoHealthOutbox::Item;
using testing::outcomeName;
using testing::runToEnd;

const SystemTime noon{std::chrono::seconds(1772366400)};
const QuelvoOrganizationBinding school{QuelvoOrganizationBinding::Kind::schools,
                                       *Uuid::parse("6b0c8f3e-2d4a-4f1b-9c7e-5a3d2e1f0b9c")};

Item itemAt(SystemTime createdAt, std::int64_t sequence = 0, std::string build = "42") {
    QuelvoHealthReport report(Uuid::random(), std::nullopt, sequence, noon, "running",
                              std::move(build), "x86_64", {QuelvoHealthPoint(noon)});
    return Item(*Url::parse("https://org.example.test"), school, std::move(report), createdAt);
}

// An item whose file is exactly `bytes` long.
Item itemOfSize(std::size_t bytes) {
    Item item = itemAt(noon, 0, "");
    // Each 'b' adds one byte to the JSON, so padding by the shortfall lands exactly on the wanted
    // size. The subtraction is unsigned: bytes must not be smaller than the unpadded item.
    item.report.build = std::string(bytes - item.data().size(), 'b');
    return item;
}

class HealthOutboxTest : public ::testing::Test {
  protected:
    std::filesystem::path root() const {
        return folder.path() / "Zorvanta Quelvo" / "HealthOutbox";
    }

    std::string enqueue(QuelvoHealthOutbox& box, Item item) {
        return outcomeName(runToEnd(executor, box.enqueue(std::move(item))));
    }
    std::string enqueue(Item item) { return enqueue(outbox, std::move(item)); }
    std::vector<Item> pending(SystemTime now) {
        auto outcome = runToEnd(executor, outbox.pending(now));
        EXPECT_TRUE(outcome && outcome->ok()) << outcomeName(outcome);
        return outcome && outcome->ok() ? outcome->value() : std::vector<Item>{};
    }
    std::vector<std::string> names(const std::filesystem::path& in) const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(in)) {
            out.push_back(entry.path().filename());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // value() throws the stored error, and a QuelvoError gives its message. Success, a missing
    // outcome and other exceptions give an empty string, so a comparison with a real message fails
    // for them.
    static std::string errorText(const std::optional<Outcome<void>>& outcome) {
        try {
            if (outcome) outcome->value();
        } catch (const QuelvoError& error) {
            return error.message();
        } catch (...) {
        }
        return "";
    }

    // Order matters: outbox is built from root(), which reads folder, so folder has to be declared
    // first. Destruction runs in reverse, so the outbox goes before the executor and the folder.
    peers::TemporaryFolder folder;
    ManualExecutor executor;
    QuelvoHealthOutbox outbox{root(), 8'000'000};
};

TEST_F(HealthOutboxTest, WritesOneOwnerOnlyFilePerEntryAndReadsItBack) {
    // Reading before the first write gives an empty list and must not create the folders.
    EXPECT_TRUE(pending(noon).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Zorvanta Quelvo"));

    const Item item = itemAt(noon + 700ms);
    ASSERT_EQ(enqueue(item), "ok");
    struct stat status {};
    ASSERT_EQ(::stat(root().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder.path() / "Zorvanta Quelvo").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    const auto file = root() / (item.id.upperText() + ".json");
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(names(root()), std::vector<std::string>{item.id.upperText() + ".json"});

    const auto json = nlohmann::json::parse(*AtomicFile::read(file));
    EXPECT_EQ(json["createdAt"], "2026-03-01T12:00:00Z");
    EXPECT_EQ(json["binding"]["kind"], "schools");

    // createdAt went in as noon plus 700 ms and comes back as noon, because the file holds whole
    // seconds.
    const auto read = pending(noon + 1s);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, item.id);
    EXPECT_EQ(read[0].createdAt, noon);
    EXPECT_EQ(read[0].server.text(), "https://org.example.test");

    EXPECT_EQ(outcomeName(runToEnd(executor, outbox.remove(item.id))), "ok");
    EXPECT_NE(outcomeName(runToEnd(executor, outbox.remove(item.id))), "ok");
    EXPECT_TRUE(pending(noon).empty());
}

TEST_F(HealthOutboxTest, HoldsEachEntryAndTheWholeQueueToTheirBudgets) {
    EXPECT_EQ(enqueue(itemOfSize(20'000)), "ok");
    const auto tooLarge = runToEnd(executor, outbox.enqueue(itemOfSize(20'001)));
    EXPECT_EQ(errorText(tooLarge), "Health report is too large.");
    EXPECT_EQ(names(root()).size(), 1u);

    std::filesystem::remove_all(root());
    std::filesystem::create_directories(root());
    // Blank filler is no valid entry, yet its bytes count towards the 8,000,000. With 7,990,000 in
    // place, 10,001 more is one byte over and refused, while 10,000 fills the queue exactly and is
    // accepted.
    const std::string filler(7'990'000, ' ');
    AtomicFile::write(root() / (Uuid::random().upperText() + ".json"), filler, 0600);
    const auto full = runToEnd(executor, outbox.enqueue(itemOfSize(10'001)));
    EXPECT_EQ(errorText(full), "Remote health queue is full. Local history is still available.");
    EXPECT_EQ(enqueue(itemOfSize(10'000)), "ok");
    EXPECT_EQ(names(root()).size(), 2u);
}

TEST_F(HealthOutboxTest, DeletesEntriesOlderThanSevenDaysWhenRead) {
    const Item kept = itemAt(noon);
    const Item expired = itemAt(noon - 1s);
    ASSERT_EQ(enqueue(kept), "ok");
    ASSERT_EQ(enqueue(expired), "ok");
    // At this moment kept is exactly 604,800 s old, which is seven days and still allowed; expired
    // is one second older and its file is deleted by the read.
    const auto read = pending(noon + 604'800s);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, kept.id);
    EXPECT_EQ(names(root()), std::vector<std::string>{kept.id.upperText() + ".json"});
}

TEST_F(HealthOutboxTest, OrdersByCreationThenSequenceWhateverTheNames) {
    const Item third = itemAt(noon + 1s, 0);
    // The fraction is lost in the file, so second and first both read back as created at noon and
    // the sequence decides: 4 before 5. The ids are random, so file names give no usable order.
    const Item second = itemAt(noon + 300ms, 5);
    const Item first = itemAt(noon, 4);
    for (const Item& item : {third, second, first}) ASSERT_EQ(enqueue(item), "ok");
    const auto read = pending(noon + 2s);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(read[0].id, first.id);
    EXPECT_EQ(read[1].id, second.id);
    EXPECT_EQ(read[2].id, third.id);
}

TEST_F(HealthOutboxTest, IgnoresWhatIsNoEntryAndSetsDamagedEntriesAside) {
    const Item good = itemAt(noon);
    ASSERT_EQ(enqueue(good), "ok");
    const std::string id = Uuid::random().upperText();
    AtomicFile::write(root() / "notes.txt", "hello", 0600);
    // The extension match is case-sensitive: this file holds a well-formed entry but stays where
    // it is, neither returned nor set aside. The lower-case id below does end in .json and is
    // moved to Damaged.
    AtomicFile::write(root() / (id + ".JSON"), itemAt(noon).data(), 0600);
    const Item lowerNamed = itemAt(noon);
    AtomicFile::write(root() / (lowerNamed.id.lowerText() + ".json"), lowerNamed.data(), 0600);
    const std::string undecodable = Uuid::random().upperText() + ".json";
    AtomicFile::write(root() / undecodable, "{\"id\":", 0600);
    const std::string oversized = Uuid::random().upperText() + ".json";
    AtomicFile::write(root() / oversized, std::string(20'001, ' '), 0600);

    const auto read = pending(noon + 1s);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].id, good.id);
    std::vector<std::string> kept{id + ".JSON", good.id.upperText() + ".json", "Damaged",
                                  "notes.txt"};
    std::vector<std::string> setAside{undecodable, oversized, lowerNamed.id.lowerText() + ".json"};
    std::sort(kept.begin(), kept.end());
    std::sort(setAside.begin(), setAside.end());
    EXPECT_EQ(names(root()), kept);
    EXPECT_EQ(names(root() / "Damaged"), setAside);

    // Set aside, they no longer count; after seven days they go.
    AtomicFile::write(root() / (Uuid::random().upperText() + ".json"), std::string(7'979'000, ' '),
                      0600);
    EXPECT_EQ(enqueue(itemOfSize(20'000)), "ok");
    // The first timespec leaves the access time alone; the second puts the modification time
    // 604,801 s before noon, one second past the limit. The contents of these files give no
    // creation date, so their age has to come from the file system.
    const timespec longAgo[2] = {{0, UTIME_OMIT}, {1772366400 - 604'801, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root() / "Damaged" / oversized).c_str(), longAgo, 0), 0);
    const auto leftover = root() / ("." + good.fileName() + ".a1B2c3");
    AtomicFile::write(leftover, "{\"id\":", 0600);
    ASSERT_EQ(::utimensat(AT_FDCWD, leftover.c_str(), longAgo, 0), 0);
    pending(noon);
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_FALSE(std::filesystem::exists(root() / "Damaged" / oversized));
    EXPECT_TRUE(std::filesystem::exists(root() / "Damaged" / undecodable));
}

TEST_F(HealthOutboxTest, SkipsLinksAndPipesWithoutOpeningThem) {
    // Both names below have the form of an entry, so only the file type rules them out. Following
    // the link would return elsewhere as a second item, and a plain open of the pipe for reading
    // would block, since nothing writes to it.
    const Item elsewhere = itemAt(noon);
    peers::TemporaryFolder other;
    const auto target = other.write(elsewhere.fileName(), elsewhere.data());
    ASSERT_EQ(enqueue(itemAt(noon)), "ok");
    std::filesystem::create_symlink(target, root() / elsewhere.fileName());
    const std::string pipe = Uuid::random().upperText() + ".json";
    ASSERT_EQ(::mkfifo((root() / pipe).c_str(), 0600), 0);

    const auto read = pending(noon);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_NE(read[0].id, elsewhere.id);
    EXPECT_TRUE(std::filesystem::is_symlink(root() / elsewhere.fileName()));
    EXPECT_TRUE(std::filesystem::is_fifo(root() / pipe));
}

TEST_F(HealthOutboxTest, AnExpiredEntryThatCannotBeDeletedStopsNothing) {
    std::string refusal;
    auto disk = peers::ScratchFilesystem::tmpfs(16 << 20, refusal);
    if (!disk) GTEST_SKIP() << refusal;
    QuelvoHealthOutbox box(disk->path() / "HealthOutbox", 8'000'000);
    const Item fresh = itemAt(noon);
    ASSERT_EQ(enqueue(box, itemAt(noon - 604'801s)), "ok");
    ASSERT_EQ(enqueue(box, fresh), "ok");
    // A read-only mount makes deletion fail even for root, whom permission bits would not stop.
    ASSERT_EQ(::mount(nullptr, disk->path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);

    // The second round meets the same expired entry again, yet the count below is 1: repeated
    // failures do not add up.
    for (int i = 0; i < 2; ++i) {
        auto read = runToEnd(executor, box.pending(noon));
        ASSERT_TRUE(read && read->ok()) << outcomeName(read);
        ASSERT_EQ(read->value().size(), 1u);
        EXPECT_EQ(read->value()[0].id, fresh.id);
    }
    EXPECT_EQ(runToEnd(executor, box.undeletableCount())->value(), 1);
    ::mount(nullptr, disk->path().c_str(), nullptr, MS_REMOUNT, nullptr);
}

}  // namespace
}  // namespace quelvo
