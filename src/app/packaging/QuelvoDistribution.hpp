#pragma once

#include <string>

#include "platform/InfoDictionary.hpp"

namespace quelvo {

// The build's release channel as the about window shows it.
struct QuelvoDistribution {
    std::string name;
    std::string label;
    std::string detail;

    // The row of "QuelvoReleaseChannel"; any other value, or none, is the public beta.
    explicit QuelvoDistribution(const InfoDictionary& info);
    QuelvoDistribution(std::string name, std::string label, std::string detail)
        : name(std::move(name)), label(std::move(label)), detail(std::move(detail)) {}

    bool operator==(const QuelvoDistribution&) const = default;
};

}  // namespace quelvo
