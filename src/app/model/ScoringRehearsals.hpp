#pragma once

#include <optional>

#include "model/Published.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"

namespace quelvo {

// The scoring rehearsals the model knows: the private fixture's, once the operator chose it,
// and the one the build configures.
class ScoringRehearsals {
  public:
    explicit ScoringRehearsals(std::optional<QuelvoScoringRehearsal> configured)
        : configured_(std::move(configured)) {}

    const Published<std::optional<QuelvoScoringRehearsal>>& privateScoringRehearsal() const {
        return privateScoringRehearsal_;
    }
    void choosePrivate(QuelvoScoringRehearsal rehearsal) {
        privateScoringRehearsal_.assign(std::move(rehearsal));
    }
    void forgetPrivate() {
        if (privateScoringRehearsal_->has_value()) privateScoringRehearsal_.assign(std::nullopt);
    }

    // The private rehearsal, else the configured one.
    const std::optional<QuelvoScoringRehearsal>& current() const {
        return privateScoringRehearsal_->has_value() ? privateScoringRehearsal_.get() : configured_;
    }

  private:
    const std::optional<QuelvoScoringRehearsal> configured_;
    Published<std::optional<QuelvoScoringRehearsal>, ScoringRehearsals> privateScoringRehearsal_;
};

}  // namespace quelvo
