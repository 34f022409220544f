#pragma once

#include <sigc++/sigc++.h>

namespace quelvo {

// What the menu shows of the software updater.
struct UpdaterState {
    bool configured = false;
    bool restartPending = false;
};

// The software updater as the menu reaches it: its state and its two commands.
class UpdaterCommands {
  public:
    virtual ~UpdaterCommands() = default;

    virtual UpdaterState updaterState() const = 0;
    // "Check for Updates…" and "Install Update & Restart".
    virtual void check() = 0;
    virtual void installWhenIdle() = 0;
    // Emitted after every change of the state.
    virtual sigc::signal<void()>& updaterChanged() = 0;
};

}  // namespace quelvo
