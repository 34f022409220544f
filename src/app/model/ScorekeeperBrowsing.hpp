#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Uuid.hpp"
#include "model/Published.hpp"
#include "scoring/QuelvoScoringBroker.hpp"

namespace quelvo {

// What the scoring coordinator does with the embedded scorekeeper browser: which game it shows,
// which broker serves its page, how it looks, and opening that page.
class ScorekeeperBrowsing {
  public:
    virtual ~ScorekeeperBrowsing() = default;

    virtual const Published<std::optional<Uuid>>& gameID() const = 0;
    // A new game tears the open page down and tells the broker.
    virtual void selectGame(std::optional<Uuid> gameID) = 0;
    virtual const std::shared_ptr<QuelvoScoringBroker>& scoringBroker() const = 0;
    virtual void setScoringBroker(std::shared_ptr<QuelvoScoringBroker> broker) = 0;
    virtual void open() = 0;
    // A page was made and not torn down since.
    virtual bool hasWebView() const = 0;
    // The colour and logo the page of `gameID` is shown with; unusable values are dropped.
    virtual void configurePresentation(const Uuid& gameID,
                                       const std::optional<std::string>& primary,
                                       const std::optional<std::string>& logo) = 0;
};

}  // namespace quelvo
