#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cameras/LocalCameraEndpoint.hpp"
#include "platform/CaptureDevice.hpp"

namespace quelvo {

// The paired phone cameras of this run, in memory only; every call holds one lock and may come
// from any thread. The program has one, shared(); tests make their own.
class LocalCameraRegistry {
  public:
    static LocalCameraRegistry& shared();

    // Replaces an endpoint with the same id.
    void add(const LocalCameraEndpoint& endpoint);
    void retainOnly(const std::set<std::string>& ids);
    // Ordered by name (Unicode scalars of the composed form), each named name + " · Wi-Fi".
    std::vector<CaptureDevice> devices() const;
    // The endpoint whose identifier is exactly `id`.
    std::optional<LocalCameraEndpoint> endpoint(const std::string& id) const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, LocalCameraEndpoint> entries_;
};

}  // namespace quelvo
