#pragma once

#include "platform/DefaultsStore.hpp"

namespace quelvo {

// Settings that live only as long as the object: for tests and previews.
class InMemoryDefaultsStore final : public DefaultsStore {
  protected:
    void persist(const nlohmann::json&) override {}
};

}  // namespace quelvo
