#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ModelHarness.hpp"
#include "ScriptedEngine.hpp"
#include "model/BroadcastState.hpp"
#include "model/OperatorNotices.hpp"
#include "model/ProgramControl.hpp"
#include "peers/ReadOnlyFolder.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo::model_test {
namespace {

// A recording asked for while the recordings folder cannot take it is refused before the engine
// is asked, in the system's words, whatever room the disk has.
class RecordingFolderRefusalTest : public ::testing::Test {
  protected:
    std::optional<std::string> refusalOfRecord() {
        harness.model().program().record();
        EXPECT_TRUE(harness.settleUntil(
            [&] { return harness.model().notices().of(NoticeSource::program).has_value(); }));
        EXPECT_TRUE(harness.engine->callsStartingWith("startRecording").empty())
            << "the engine was asked to record";
        return harness.model().notices().of(NoticeSource::program);
    }

    ModelHarness harness;
};

TEST_F(RecordingFolderRefusalTest, AReadOnlyRecordingsFolderRefusesTheRecording) {
    std::filesystem::create_directories(harness.recordingRoot);
    auto readOnly = peers::ReadOnlyFolder::makeOrSkip(harness.recordingRoot);
    if (!readOnly) return;
    EXPECT_EQ(refusalOfRecord(),
              "The recordings folder Zorvanta Quelvo could not be written: Read-only file system.");

    // Writable again: the next recording starts.
    readOnly->end();
    harness.model().program().record();
    EXPECT_TRUE(harness.settleUntil(
        [&] { return !harness.engine->callsStartingWith("startRecording").empty(); }));
}

TEST_F(RecordingFolderRefusalTest, ARecordingsFolderThatCannotBeMadeRefusesTheRecording) {
    // Its drive gone: where the folder above it was, a file.
    peers::TemporaryFolder volume;
    std::ofstream(volume.path() / "Videos") << "not a folder";
    harness.recordingRoot = volume.path() / "Videos" / "Zorvanta Quelvo";
    EXPECT_EQ(refusalOfRecord(),
              "The recordings folder Zorvanta Quelvo could not be made: Not a directory.");
}

}  // namespace
}  // namespace quelvo::model_test
