#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/EngineControl.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

class BroadcastHealthHistory;
class BroadcastState;
class OutputControl;
class ProgramControl;

// The one place that answers a request to quit, whoever makes it: the window's close button,
// the quit action, a termination signal or the end of the session. A quit never cuts a stream,
// a recording or its finalization short: with nothing under way the application ends at once;
// otherwise it asks before stopping an outgoing stream, stops the program in order and ends
// once the recording is finished and the health history and reports are on disk.
class QuitCoordinator {
  public:
    enum class Reply { cancel, now, later, asking };

    struct QuitAlert {
        std::string message;
        std::string detail;
    };

    struct Hooks {
        // Shows the alert; answers true only for "Stop and Quit".
        std::function<void(const QuitAlert&, std::function<void(bool)>)> confirm;
        // Called once when the orderly stop begins: the application stays while it runs.
        std::function<void()> stopping;
        // The one final answer: ends the application.
        std::function<void()> quit;
    };

    // What a quit reads and calls of the model; the composer binds the operations that weigh
    // several parts together.
    struct Model {
        // Locks only while the model lives, and with it the parts below.
        std::weak_ptr<const void> alive;
        const BroadcastState& broadcast;
        const ProgramControl& program;
        const OutputControl& output;
        const BroadcastHealthHistory& healthHistory;
        // Something an update must not cut short is under way.
        std::function<bool()> updateUnsafe;
        std::function<std::int64_t()> healthReportsPendingWrites;
        std::function<void(std::function<void()>)> flushHealthForQuit;
    };

    static constexpr const char* keepBroadcasting = "Keep Broadcasting";
    static constexpr const char* stopAndQuit = "Stop and Quit";

    QuitCoordinator(Executor& main, Hooks hooks);

    // Known once the main window's content shows; before that a quit ends at once.
    void attach(Model model, std::shared_ptr<EngineControl> engine);
    Reply request();
    bool terminating() const { return terminating_; }

    static QuitAlert alert(const BroadcastState& broadcast);

  private:
    // The model while it lives; null before it is attached and after it went.
    const Model* living(std::shared_ptr<const void>& lock) const;
    Reply decide(const Model* model);
    void beginStop();
    void flushHealthThenQuit();

    Executor& main_;
    Hooks hooks_;
    std::optional<Model> model_;
    // Not an owner: the application's parts release the engine, and wait for it, at the end.
    std::weak_ptr<EngineControl> engine_;
    bool terminating_ = false;
    bool asking_ = false;
};

}  // namespace quelvo
