#pragma once

// Inputs are written with designated initializers that name only the devices a case uses.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "EngineDoubles.hpp"
#include "engine/QuelvoEngine.hpp"
#include "peers/TemporaryFolder.hpp"

namespace quelvo {

// An engine on virtual time whose host clock starts at 100.15 s, so that `start` puts the
// epoch at 100.0. Captures are created primary, ambient, secondary, third.
class EngineFixture : public ::testing::Test {
  protected:
    static constexpr Nanoseconds period{33'333'333};

    EngineFixture() { build(); }
    ~EngineFixture() override { destroyEngine(); }

    void build();
    // Lets go of the engine and runs the media executor until its state is gone.
    void destroyEngine();
    void start(ProgramInputs inputs = {});
    // Stops and runs the media executor until the stop's completion ran.
    void stopAndWait();
    // Runs the next timer event after moving the host clock so that the event sees `host`.
    void nextEventAt(double host);
    void nextEvents(int count) { executor->advance(period * count); }
    // Runs timer events until tick `tick` has gone out to the publisher.
    void renderThroughTick(std::int64_t tick) {
        while (publisher->packets.empty() || publisher->packets.back().tick < tick) nextEvents(1);
    }
    double hostNow() const { return toSeconds(clock->now()); }
    double frameTime(std::int64_t tick) const { return 100.0 + double(tick) / 30.0; }

    // Starts a recording under the test's root folder.
    void startRecording();
    std::vector<std::int64_t> packetTicks() const;
    const ProgramPacket& packet(std::int64_t tick) const;
    const EngineStatus& lastStatus() const { return statuses.back(); }

    FakeCapture& primary() { return *captures.at(0); }
    FakeCapture& ambient() { return *captures.at(1); }
    FakeCapture& secondary() { return *captures.at(2); }
    FakeCapture& third() { return *captures.at(3); }

    std::shared_ptr<ManualExecutor> executor;
    std::shared_ptr<JumpingClock> clock;
    std::shared_ptr<FakeCapture::Log> log;
    std::vector<FakeCapture*> captures;
    FakeReplayCapture* replay = nullptr;
    std::shared_ptr<FakePublisher> publisher;
    std::shared_ptr<FakeComposer> composer;
    std::shared_ptr<RecorderLog> recorder;
    std::vector<std::shared_ptr<FakeReplayPlayback>> replayPlayers;
    std::vector<std::shared_ptr<FakeHighlightPlayback>> highlightPlayers;
    std::shared_ptr<FakeReplayImport> replayImport;
    std::shared_ptr<FakeClipPreparer> clipPreparer;
    FakeClipPlayout* clips = nullptr;
    std::shared_ptr<ManualWallClock> wallClock;
    std::unique_ptr<peers::TemporaryFolder> root;
    int activitiesBegun = 0;
    std::function<std::unique_ptr<ProgramActivity>()> makeActivity;
    std::vector<EngineStatus> statuses;
    std::function<void(const EngineStatus&)> onEachStatus;
    // Changes the engine's parts before `build` makes it.
    std::function<void(QuelvoEngine::Dependencies&)> customize;
    std::unique_ptr<QuelvoEngine> engine;
};

}  // namespace quelvo
