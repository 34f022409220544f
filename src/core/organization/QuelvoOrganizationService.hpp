#pragma once

#include "organization/QuelvoOrganizationScoringServing.hpp"
#include "organization/QuelvoOrganizationServing.hpp"

namespace quelvo {

// The whole organization service: its approval and games requests and its scoring requests,
// which share one server and one binding.
class QuelvoOrganizationService : public QuelvoOrganizationServing,
                                  public QuelvoOrganizationScoringServing {
  public:
    const Url& server() const override = 0;
    const QuelvoOrganizationBinding& binding() const override = 0;
};

}  // namespace quelvo
