/*
 * Holds the paired cameras in a map by identifier and offers them as a name-ordered device list.
 * Lookups and listings hand out copies, so no caller keeps a reference into the map after the lock
 * is released.
 */
#include "cameras/LocalCameraRegistry.hpp"

#include <algorithm>

#include "base/Text.hpp"

namespace quelvo {

LocalCameraRegistry& LocalCameraRegistry::shared() {
    static LocalCameraRegistry registry;
    return registry;
}

void LocalCameraRegistry::add(const LocalCameraEndpoint& endpoint) {
    std::lock_guard guard(lock_);
    entries_.insert_or_assign(endpoint.id, endpoint);
}

void LocalCameraRegistry::retainOnly(const std::set<std::string>& ids) {
    std::lock_guard guard(lock_);
    // The identifiers compared are map keys, so they must carry the endpoint's "lan:" prefix; an
    // empty set removes every camera.
    std::erase_if(entries_, [&](const auto& entry) { return !ids.contains(entry.first); });
}

std::vector<CaptureDevice> LocalCameraRegistry::devices() const {
    // Entries are copied under the lock, then composed and sorted without it.
    std::vector<std::pair<std::string, CaptureDevice>> named;
    {
        std::lock_guard guard(lock_);
        for (const auto& [id, endpoint] : entries_)
            named.push_back({endpoint.name, {id, endpoint.name + " \u00B7 Wi-Fi"}});
    }
    // UTF-8 byte order is the order of Unicode scalars.
    for (auto& entry : named) entry.first = text::composed(entry.first);
    // Cameras with equal names keep the map's order, by identifier, so the list does not change
    // between calls.
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<CaptureDevice> out;
    for (auto& entry : named) out.push_back(std::move(entry.second));
    return out;
}

std::optional<LocalCameraEndpoint> LocalCameraRegistry::endpoint(const std::string& id) const {
    std::lock_guard guard(lock_);
    const auto found = entries_.find(id);
    if (found == entries_.end()) return std::nullopt;
    return found->second;
}

}  // namespace quelvo
