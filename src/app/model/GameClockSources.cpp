/*
 * Switches the scoreboard between no clock, a listed device and the simulated clock, and passes
 * the reader's updates on to the content controls. A choice resets the published state, draws a
 * new session id and hands path and id to the reader, which is made on demand. Updates come back
 * through the main executor into receive, where the session id tells current ones from those of an
 * earlier choice.
 */
#include "model/GameClockSources.hpp"

#include <algorithm>
#include <utility>

#include "platform/WeakOwner.hpp"

namespace quelvo {

// self_ owns nothing, as its deleter is empty; it exists so that deliveries can hold a weak
// reference that ends with this object.
GameClockSources::GameClockSources(Dependencies dependencies)
    : deps_(std::move(dependencies)), self_(this, [](GameClockSources*) {}) {}

GameClockSources::~GameClockSources() = default;

bool GameClockSources::acceptsPath(const std::string& path) {
    // Turning the clock off needs no listing, so the empty path passes without making a reader.
    if (path.empty()) return true;
    if (path == simulatedClockPath) return deps_.scoreboardDiagnostics;
    ControllerClockReader* listing = reader();
    if (!listing) return false;
    const std::vector<std::string> devices = listing->devicePaths();
    return std::find(devices.begin(), devices.end(), path) != devices.end();
}

bool GameClockSources::simulatedClockChosen() const {
    return deps_.scoreboardDiagnostics && controllerClockPath_.get() == simulatedClockPath;
}

ControllerClockReader* GameClockSources::reader() {
    if (!reader_ && deps_.makeReader) {
        Executor& main = deps_.main;
        reader_ = deps_.makeReader(
            deps_.scoreboardDiagnostics,
            [owner = WeakOwner<GameClockSources>(self_), &main](ControllerClockUpdate update) {
                owner.post(main, [update = std::move(update)](GameClockSources& clocks) {
                    clocks.receive(update);
                });
            });
    }
    return reader_.get();
}

void GameClockSources::setControllerClockPath(std::string path) {
    if (path == controllerClockPath_.get() || !acceptsPath(path)) return;
    controllerClockPath_.assign(path);
    simulatedClockRunning_.assign(false);
    simulatedClockInterrupted_.assign(false);
    deps_.content.showControllerClockText(std::nullopt);
    controllerClockWarning_.assign(std::nullopt);
    clockReceivedUptime_.reset();
    controllerClockStatus_.assign(path.empty() ? off : waiting);
    // The session changes before the reader hears of the choice, so that its late updates of
    // the old one fail the session check.
    controllerClockSession_ = Uuid::random();
    if (ControllerClockReader* clock = reader()) clock->select(path, controllerClockSession_);
    if (simulatedClockChosen()) configureSimulatedClock(true);
    deps_.content.sendScoreboard();
}

void GameClockSources::configureSimulatedClock(bool reset) {
    if (!simulatedClockChosen()) return;
    // A start value out of range is written back clamped: 7000 becomes 5999 and -5 becomes 0.
    simulatedClockStartSeconds_.assign(
        std::clamp(simulatedClockStartSeconds_.get(), 0, maxStartSeconds));
    const std::optional<int> resetSeconds =
        reset ? std::optional<int>(simulatedClockStartSeconds_.get()) : std::nullopt;
    if (ControllerClockReader* clock = reader()) {
        clock->configureSimulator(simulatedClockRunning_.get(), simulatedClockInterrupted_.get(),
                                  simulatedClockLooping_.get(), resetSeconds);
    }
}

void GameClockSources::receive(const ControllerClockUpdate& update) {
    if (update.session != controllerClockSession_ || controllerClockPath_->empty()) return;
    // Noted ahead of the comparison, so that a stopped clock repeating the same text still counts
    // as heard from, though nothing is published or sent.
    clockReceivedUptime_ = update.receivedUptime;
    ContentControls& content = deps_.content;
    if (content.controllerClockText().get() == update.text &&
        controllerClockStatus_.get() == update.status &&
        controllerClockWarning_.get() == update.warning) {
        return;
    }
    controllerClockStatus_.assign(update.status);
    controllerClockWarning_.assign(update.warning);
    content.showControllerClockText(update.text);
    content.sendScoreboard();
}

}  // namespace quelvo
