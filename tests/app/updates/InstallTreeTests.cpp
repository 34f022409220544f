/*
 * Tests unpacking an update archive beside an installed program and switching the new tree in.
 * Archives are either written member by member, to include hostile paths and file kinds, or packed
 * from a whole tree. The in-process tests call unpack, switchIn and clearLeftovers directly; the
 * process tests run a separate probe program, since a successful installation replaces the running
 * process. Trees are written with a build number, 42 for the installed one and 43 for the offered
 * one, so the outcome can be told apart.
 */
#include <gtest/gtest.h>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "UpdateFixtures.hpp"
#include "peers/ChildProcess.hpp"
#include "updates/InstallTree.hpp"
#include "updates/UpdateError.hpp"

namespace quelvo::updates_test {
namespace {

namespace fs = std::filesystem;

// One archive entry. The kind decides how the link is used: a symbolic link takes it as its
// target, while a regular file with a link becomes a hard link.
struct Member {
    std::string name;
    mode_t kind = AE_IFREG;
    std::string content = {};
    // A symbolic link's target, or a hard link's original.
    std::string link = {};
};

// A gzip tar written member by member, so that members no archiver would write can be made.
void writeArchive(const fs::path& file, const std::vector<Member>& members) {
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    ASSERT_EQ(archive_write_open_filename(writer, file.c_str()), ARCHIVE_OK);
    for (const Member& member : members) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, member.name.c_str());
        archive_entry_set_filetype(entry, member.kind);
        archive_entry_set_perm(entry, 0755);
        // The size belongs to the entry's header, so it has to be set before the header is written
        // and the content follows.
        archive_entry_set_size(entry, la_int64_t(member.content.size()));
        if (member.kind == AE_IFLNK) archive_entry_set_symlink(entry, member.link.c_str());
        if (member.kind == AE_IFREG && !member.link.empty()) {
            archive_entry_set_hardlink(entry, member.link.c_str());
            // A hard link carries no data of its own, so its size is zero whatever the content.
            archive_entry_set_size(entry, 0);
        }
        if (member.kind == AE_IFCHR) archive_entry_set_rdev(entry, makedev(1, 3));
        archive_write_header(writer, entry);
        if (!member.content.empty()) {
            archive_write_data(writer, member.content.data(), member.content.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// Put into the refused archives too, so that they are not turned down merely for lacking the
// program.
const Member program{"bin/zorvanta-quelvo", AE_IFREG, "#!/bin/sh\n"};

// Gives each test a fresh folder with build 42 installed. The folder is declared first because the
// other two members take their paths from it.
class InstallTreeTest : public ::testing::Test {
  protected:
    InstallTreeTest() { writeTree(tree.root(), "42"); }

    peers::TemporaryFolder folder;
    InstallTree tree{folder.path() / "opt" / "zorvanta-quelvo"};
    fs::path archive = folder.path() / "update.tar.gz";
};

TEST_F(InstallTreeTest, TheStagedTreeReplacesTheInstalledOneWhole) {
    writeArchive(archive, {{"./", AE_IFDIR},
                           {"bin", AE_IFDIR},
                           program,
                           {"share/zorvanta-quelvo/Info.json", AE_IFREG, "{}\n"},
                           {"share/latest", AE_IFLNK, "", "zorvanta-quelvo"}});
    tree.unpack(archive);
    EXPECT_TRUE(fs::exists(tree.staged() / "bin" / "zorvanta-quelvo"));
    // Unpacking must leave the installed tree in place; only the switch below may replace it.
    EXPECT_TRUE(fs::exists(tree.root() / "share" / "zorvanta-quelvo" / "Info.json"));
    tree.switchIn();
    EXPECT_EQ(fs::read_symlink(tree.root() / "share" / "latest"), "zorvanta-quelvo");
    EXPECT_EQ(folder.read("opt/zorvanta-quelvo/share/zorvanta-quelvo/Info.json"), "{}\n");
    EXPECT_FALSE(fs::exists(tree.staged()));
    // Finding the tree from its own executable has to lead back to the same root.
    EXPECT_EQ(InstallTree::ofExecutable(tree.executable())->root(), tree.root());
}

// Each archive but the last pairs the valid program with one fault, so the refusal can be put down
// to that fault. For example, "bin/../../escaped" enters bin, climbs back out and then goes one
// folder above the tree. The last archive is harmless but has no program.
TEST_F(InstallTreeTest, MembersThatReachOutsideOrAreNoPlainFilesAreRefused) {
    const std::vector<std::pair<const char*, std::vector<Member>>> cases = {
        {"parent folder", {program, {"../escaped", AE_IFREG, "x"}}},
        {"inner parent folder", {program, {"bin/../../escaped", AE_IFREG, "x"}}},
        {"absolute path", {program, {(folder.path() / "escaped").string(), AE_IFREG, "x"}}},
        {"through a symbolic link",
         {program, {"out", AE_IFLNK, "", folder.path().string()}, {"out/escaped", AE_IFREG, "x"}}},
        {"hard link", {program, {"bin/copy", AE_IFREG, "", "bin/zorvanta-quelvo"}}},
        {"device", {program, {"null", AE_IFCHR}}},
        {"no program", {{"share/readme", AE_IFREG, "x"}}},
    };
    for (const auto& [name, members] : cases) {
        SCOPED_TRACE(name);
        writeArchive(archive, members);
        // Caught by hand because the error's code is checked as well as its type.
        try {
            tree.unpack(archive);
            ADD_FAILURE() << "unpacked";
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.code(), int(UpdateFailure::archiveInvalid));
        }
        // The absolute path and the symbolic link aim at this folder; the next check covers the
        // one directly above the installed tree.
        EXPECT_FALSE(fs::exists(folder.path() / "escaped"));
        EXPECT_FALSE(fs::exists(folder.path() / "opt" / "escaped"));
        // The cases share one tree, so whatever a refused archive left staged is cleared before
        // the next.
        tree.clearLeftovers();
        EXPECT_FALSE(fs::exists(tree.staged()));
    }
}

TEST_F(InstallTreeTest, AnArchiveThatIsNotAGzipTarIsRefused) {
    folder.write("update.tar.gz", "not an archive");
    EXPECT_THROW(tree.unpack(archive), UpdateError);
}

TEST_F(InstallTreeTest, WithoutAStagedTreeTheSwitchFailsAndKeepsTheInstalledTree) {
    // A second copy of build 42 serves as the reference, because the installed tree itself is what
    // might have changed.
    writeTree(folder.path() / "original", "42");
    EXPECT_THROW(tree.switchIn(), UpdateError);
    EXPECT_EQ(treeDifference(tree.root(), folder.path() / "original"), "");
}

// The base fixture has already installed build 42. This adds a reference copy of it, the offered
// build 43 and an archive packed from that.
class InstallProcessTest : public InstallTreeTest {
  protected:
    InstallProcessTest() {
        writeTree(folder.path() / "original", "42");
        writeTree(folder.path() / "offered", "43");
        folder.write("update.tar.gz", packTree(folder.path() / "offered"));
    }

    // The command line for the probe: its own path, the archive, the install root, and then the
    // name and argument that the new program should receive.
    std::vector<std::string> probe() const {
        return {QUELVO_INSTALL_PROBE, archive.string(), tree.root().string(), "zorvanta-quelvo",
                "--demo"};
    }
};

TEST_F(InstallProcessTest, TheInstallingProcessBecomesTheNewProgramWithItsArguments) {
    const peers::ChildOutcome outcome = peers::ChildProcess::run(probe(), std::chrono::seconds(60));
    ASSERT_TRUE(outcome.exit.succeeded()) << outcome.standardError;
    // The new build number and the passed argument in one output show that the new program ran in
    // the same child process.
    EXPECT_EQ(outcome.standardOutput, "build 43 --demo\n");
    EXPECT_EQ(treeDifference(tree.root(), folder.path() / "offered"), "");
}

// However far the installation got, the install path holds one whole tree; the next start
// clears what was left beside it.
TEST_F(InstallProcessTest, AnInstallationEndedAtAnyPointLeavesOneWholeTree) {
    // The moment at which the child is stopped is not controlled, so the attempt is repeated to
    // catch different stages.
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // An earlier round may have finished the switch to build 43, so each one starts again from
        // build 42.
        fs::remove_all(tree.root());
        writeTree(tree.root(), "42");
        peers::ChildProcess installing(probe());
        installing.stop(std::chrono::milliseconds(0));
        const bool old = treeDifference(tree.root(), folder.path() / "original").empty();
        const bool updated = treeDifference(tree.root(), folder.path() / "offered").empty();
        // Either complete tree is right; a mixture or a missing root would differ from both
        // references.
        EXPECT_TRUE(old || updated);
        tree.clearLeftovers();
        EXPECT_FALSE(fs::exists(tree.staged()));
    }
}

// Three paths separate the conditions: a program inside an existing bin folder has a tree, one
// directly in a folder has none, and neither does a bin path that does not exist.
TEST(InstallTreeOfExecutableTest, OnlyAProgramInABinFolderHasATree) {
    peers::TemporaryFolder folder;
    writeTree(folder.path() / "tree", "1");
    folder.write("zorvanta-quelvo", "");
    EXPECT_TRUE(InstallTree::ofExecutable(folder.path() / "tree/bin/zorvanta-quelvo"));
    EXPECT_FALSE(InstallTree::ofExecutable(folder.path() / "zorvanta-quelvo"));
    EXPECT_FALSE(InstallTree::ofExecutable(folder.path() / "missing/bin/zorvanta-quelvo"));
}

}  // namespace
}  // namespace quelvo::updates_test
