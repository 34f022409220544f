#pragma once

#include <string>

#include "model/QuelvoScoringCoordinator.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"
#include "web/ScorekeeperBrowser.hpp"

namespace quelvo {

// The main window's one scoring coordinator with the device-only scorekeeper browser it owns,
// made for the host the build trusts. Lives on the main executor.
class ScorekeeperCoordination {
  public:
    // `preferences`, `main` and what `dependencies` points at outlive the coordination.
    ScorekeeperCoordination(InfoDictionary info, DefaultsStore& preferences, Executor& main,
                            const std::string& websiteData,
                            QuelvoScoringCoordinator::Dependencies dependencies);

    const InfoDictionary& info() const { return info_; }
    Executor& main() const { return main_; }
    ScorekeeperBrowser& browser() { return browser_; }
    QuelvoScoringCoordinator& coordinator() { return coordinator_; }

  private:
    InfoDictionary info_;
    Executor& main_;
    ScorekeeperBrowser browser_;
    QuelvoScoringCoordinator coordinator_;
};

}  // namespace quelvo
