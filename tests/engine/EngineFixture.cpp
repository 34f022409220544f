/*
 * Builds an engine wired to test doubles and offers helpers to start, stop and step it under
 * virtual time. The capture, replay, highlight and clip factories keep a pointer to what they
 * create, which is how a test reaches those doubles afterwards. Each build() first tears down the
 * previous engine, so a test can call it repeatedly and begin with fresh doubles.
 */
#include "EngineFixture.hpp"

#include <algorithm>

#include "base/QuelvoError.hpp"

namespace quelvo {

void EngineFixture::destroyEngine() {
    engine.reset();
    // Tasks posted during destruction still run here, before build() replaces the doubles they may
    // use. The executor is null before the first build.
    if (executor) executor->runUntilIdle();
}

void EngineFixture::build() {
    destroyEngine();
    executor = std::make_shared<ManualExecutor>(Nanoseconds(100'150'000'000));
    clock = std::make_shared<JumpingClock>(*executor);
    log = std::make_shared<FakeCapture::Log>();
    captures.clear();
    publisher = std::make_shared<FakePublisher>();
    composer = std::make_shared<FakeComposer>();
    recorder = std::make_shared<RecorderLog>();
    replayPlayers.clear();
    highlightPlayers.clear();
    replayImport = std::make_shared<FakeReplayImport>();
    clipPreparer = std::make_shared<FakeClipPreparer>();
    clips = nullptr;
    // 2026-12-25T19:00:00Z
    wallClock = std::make_shared<ManualWallClock>(WallTime(std::chrono::seconds(1798225200)));
    root = std::make_unique<peers::TemporaryFolder>();
    statuses.clear();
    activitiesBegun = 0;

    QuelvoEngine::Dependencies dependencies;
    dependencies.media = executor;
    dependencies.clock = clock;
    dependencies.makeCapture = [this](Executor& media) {
        static const char* names[] = {"primary", "ambient", "secondary", "third"};
        // The name follows the order of creation, with the size read before the push: the third
        // capture sees size 2 and becomes "secondary".
        auto capture = std::make_unique<FakeCapture>(media, names[captures.size() % 4], log);
        captures.push_back(capture.get());
        return capture;
    };
    auto replayCapture = std::make_unique<FakeReplayCapture>();
    // Taken before the move empties the unique pointer, and valid only as long as the object's new
    // owner keeps it.
    replay = replayCapture.get();
    dependencies.replayCapture = std::move(replayCapture);
    dependencies.publisher = publisher;
    dependencies.composer = composer;
    dependencies.wallClock = wallClock;
    dependencies.makeRecording = [log = recorder](Executor&, ProgramRecording::Settings settings) {
        if (log->createError) throw QuelvoError(*log->createError);
        log->made.push_back(settings);
        return std::make_unique<FakeRecorder>(log);
    };
    dependencies.makeReplayPlayback = [this] {
        replayPlayers.push_back(std::make_shared<FakeReplayPlayback>());
        return replayPlayers.back();
    };
    dependencies.replayImport = replayImport;
    dependencies.makeClipPlayout = [this](std::weak_ptr<Executor>) {
        auto player = std::make_unique<FakeClipPlayout>();
        clips = player.get();
        return player;
    };
    dependencies.clipPreparer = clipPreparer;
    dependencies.makeHighlightPlayback = [this] {
        highlightPlayers.push_back(std::make_shared<FakeHighlightPlayback>());
        return highlightPlayers.back();
    };
    dependencies.beginActivity = [this] {
        ++activitiesBegun;
        return makeActivity ? makeActivity() : std::make_unique<ProgramActivity>();
    };
    // Runs after the defaults are set, so a test can replace any of them before the engine is
    // made.
    if (customize) customize(dependencies);
    engine = std::make_unique<QuelvoEngine>(std::move(dependencies));
    engine->setOnStatus([this](EngineStatus status) {
        statuses.push_back(status);
        if (onEachStatus) onEachStatus(statuses.back());
    });
    executor->runUntilIdle();
}

void EngineFixture::start(ProgramInputs inputs) {
    engine->start(std::move(inputs));
    executor->runUntilIdle();
}

void EngineFixture::stopAndWait() {
    bool stopped = false;
    spawn(*executor, engine->stop(), [&](Outcome<void>) { stopped = true; });
    executor->runUntilIdle();
    ASSERT_TRUE(stopped);
}

void EngineFixture::nextEventAt(double host) {
    const Nanoseconds target(std::llround(host * 1e9));
    // Leaves out the one period that advance() adds. From 100.2 s, with a target of 105 s and a
    // period of, say, 0.1 s, the jump is 4.7 s and the clock reads 105 s after the advance.
    clock->jump(target - (clock->now() + period));
    executor->advance(period);
}

void EngineFixture::startRecording() {
    engine->startRecording(root->path());
    executor->runUntilIdle();
}

std::vector<std::int64_t> EngineFixture::packetTicks() const {
    std::vector<std::int64_t> ticks;
    for (const ProgramPacket& packet : publisher->packets) ticks.push_back(packet.tick);
    return ticks;
}

const ProgramPacket& EngineFixture::packet(std::int64_t tick) const {
    const auto found = std::find_if(publisher->packets.begin(), publisher->packets.end(),
                                    [tick](const ProgramPacket& p) { return p.tick == tick; });
    // A missing tick ends the test with an exception instead of a read past the end. If a tick
    // occurs twice, the first packet is returned.
    if (found == publisher->packets.end()) throw std::out_of_range("no packet for that tick");
    return *found;
}

}  // namespace quelvo
