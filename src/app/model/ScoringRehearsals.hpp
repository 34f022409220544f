#pragma once

#include <optional>

#include "model/Published.hpp"
#include "organization/QuelvoScoringRehearsal.hpp"

namespace quelvo {

// The scoring rehearsals the model knows: the private fixture's, once the operator chose it,
// and the one the build configures.
struct ScoringRehearsals {
    Published<std::optional<QuelvoScoringRehearsal>, Unowned> privateScoringRehearsal;
    std::optional<QuelvoScoringRehearsal> configuredScoringRehearsal;

    void forgetPrivate() {
        if (privateScoringRehearsal->has_value()) privateScoringRehearsal.assign(std::nullopt);
    }

    // The private rehearsal, else the configured one.
    const std::optional<QuelvoScoringRehearsal>& current() const {
        return privateScoringRehearsal->has_value() ? privateScoringRehearsal.get()
                                                    : configuredScoringRehearsal;
    }
};

}  // namespace quelvo
