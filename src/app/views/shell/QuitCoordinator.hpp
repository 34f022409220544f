#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/EngineControl.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

class BroadcastState;
class QuelvoModel;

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

    static constexpr const char* keepBroadcasting = "Keep Broadcasting";
    static constexpr const char* stopAndQuit = "Stop and Quit";

    QuitCoordinator(Executor& main, Hooks hooks);

    // Known once the main window's content shows; before that a quit ends at once. Neither is
    // owned here: the application's parts end both.
    void attach(std::weak_ptr<QuelvoModel> model, std::shared_ptr<EngineControl> engine);
    Reply request();
    bool terminating() const { return terminating_; }

    static QuitAlert alert(const BroadcastState& broadcast);

  private:
    Reply decide(const QuelvoModel* model);
    void beginStop();
    void flushHealthThenQuit();

    Executor& main_;
    Hooks hooks_;
    // Null before it is attached and after it went.
    std::weak_ptr<QuelvoModel> model_;
    // Not an owner: the application's parts release the engine, and wait for it, at the end.
    std::weak_ptr<EngineControl> engine_;
    bool terminating_ = false;
    bool asking_ = false;
};

}  // namespace quelvo
