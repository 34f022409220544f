/*
 * Wires one device-only browser to one coordinator, with both given the same executor.
 */
#include "web/ScorekeeperCoordination.hpp"

#include <utility>

namespace quelvo {

namespace {

QuelvoScoringCoordinator::Dependencies on(Executor& main,
                                          QuelvoScoringCoordinator::Dependencies dependencies) {
    dependencies.main = &main;
    return dependencies;
}

}  // namespace

// The parameter info is moved from first, so browser_ and coordinator_ read the member info_,
// which must stay declared ahead of both.
ScorekeeperCoordination::ScorekeeperCoordination(
    InfoDictionary info, DefaultsStore& preferences, Executor& main, const std::string& websiteData,
    QuelvoScoringCoordinator::Dependencies dependencies)
    : info_(std::move(info)),
      main_(main),
      browser_(true, QuelvoScoringCoordinator::trustedHost(info_), preferences, main, websiteData),
      coordinator_(info_, browser_, on(main, std::move(dependencies))) {}

}  // namespace quelvo
