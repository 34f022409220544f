#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Uuid.hpp"
#include "model/ContentControls.hpp"
#include "model/ControllerClockReader.hpp"
#include "model/Published.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// The operator's choice of game clock source, handed to the clock reader, and what the reader
// reports back: the status, the warning and the clock text the scoreboard carries. Every start
// of the program begins with the clock off.
class GameClockSources {
  public:
    static constexpr const char* simulatedClockPath = "quelvo-diagnostic-clock";
    static constexpr const char* off = "Off";
    static constexpr const char* waiting = "Waiting for controller";
    static constexpr int maxStartSeconds = 5999;

    struct Dependencies {
        Executor& main;
        ContentControls& content;
        // Unset, a chosen source is published but never read.
        ControllerClockReaderFactory makeReader;
        // Allows the simulated clock.
        bool scoreboardDiagnostics = false;
    };

    explicit GameClockSources(Dependencies dependencies);
    ~GameClockSources();
    GameClockSources(const GameClockSources&) = delete;
    GameClockSources& operator=(const GameClockSources&) = delete;

    const Published<std::string>& controllerClockPath() const { return controllerClockPath_; }
    // Takes "", the simulated clock (in builds with scoreboard diagnostics) or a device of the
    // reader's latest listing; anything else is ignored, so no other file is ever opened.
    void setControllerClockPath(std::string path);
    // Applies the simulated clock's settings, from the start value when `reset`.
    void configureSimulatedClock(bool reset);

    const Published<std::string>& controllerClockStatus() const { return controllerClockStatus_; }
    const Published<std::optional<std::string>>& controllerClockWarning() const {
        return controllerClockWarning_;
    }
    const Published<bool>& simulatedClockRunning() const { return simulatedClockRunning_; }
    void setSimulatedClockRunning(bool value) { simulatedClockRunning_.assign(value); }
    const Published<bool>& simulatedClockInterrupted() const { return simulatedClockInterrupted_; }
    void setSimulatedClockInterrupted(bool value) { simulatedClockInterrupted_.assign(value); }
    const Published<bool>& simulatedClockLooping() const { return simulatedClockLooping_; }
    void setSimulatedClockLooping(bool value) { simulatedClockLooping_.assign(value); }
    const Published<int>& simulatedClockStartSeconds() const { return simulatedClockStartSeconds_; }
    void setSimulatedClockStartSeconds(int value) { simulatedClockStartSeconds_.assign(value); }
    // Names the current choice; updates of an earlier one are dropped.
    const Uuid& controllerClockSession() const { return controllerClockSession_; }
    // When the chosen clock's last update arrived, on the reader's clock.
    const std::optional<double>& clockReceivedUptime() const { return clockReceivedUptime_; }

  private:
    Uuid controllerClockSession_ = Uuid::random();
    std::optional<double> clockReceivedUptime_;

    bool acceptsPath(const std::string& path);
    bool simulatedClockChosen() const;
    // Made on first use; none without a factory.
    ControllerClockReader* reader();
    void receive(const ControllerClockUpdate& update);

    Published<int, GameClockSources> simulatedClockStartSeconds_{480};
    Published<bool, GameClockSources> simulatedClockLooping_{true};
    Published<bool, GameClockSources> simulatedClockInterrupted_;
    Published<bool, GameClockSources> simulatedClockRunning_;
    Published<std::optional<std::string>, GameClockSources> controllerClockWarning_;
    Published<std::string, GameClockSources> controllerClockStatus_{off};
    Dependencies deps_;
    Published<std::string, GameClockSources> controllerClockPath_;
    std::shared_ptr<ControllerClockReader> reader_;
    // Held weakly by the reader's deliveries.
    std::shared_ptr<GameClockSources> self_;
};

}  // namespace quelvo
