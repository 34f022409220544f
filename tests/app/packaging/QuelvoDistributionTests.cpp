/*
 * Builds a QuelvoDistribution from an InfoDictionary for a table of release channels and compares
 * the whole value, so a wrong name, label or sentence fails alike. Four channel names have rows of
 * their own; other values give the public beta's texts.
 */
#include <gtest/gtest.h>

#include "packaging/QuelvoDistribution.hpp"

namespace quelvo::packaging_test {
namespace {

using nlohmann::json;

TEST(QuelvoDistributionTest, EachReleaseChannelHasItsRowAndEveryOtherValueThePublicBeta) {
    const QuelvoDistribution publicBeta{
        "Zorvanta Quelvo", "Public beta",
        "The published Quelvo beta. Check the download page for the current release and "
        "supported computers."};
    // Names match by exact spelling: "Private-Next-Pilot" with capitals gets the public beta, and
    // so does true, which is not text at all.
    const std::vector<std::pair<json, QuelvoDistribution>> cases = {
        {"private-next-pilot",
         {"Zorvanta Quelvo", "Release candidate",
          "The current Quelvo release candidate. Install updates from Check for Updates after "
          "stopping the program and saving recordings."}},
        {"private-backup-rc",
         {"Zorvanta Quelvo Backup", "Older backup build",
          "A retained field build for rollback. Use the current Zorvanta Quelvo for rehearsals."}},
        {"private-ending-rehearsal",
         {"Zorvanta Quelvo Rehearsal", "Older rehearsal build",
          "A retained test build. Use the current Zorvanta Quelvo for rehearsals."}},
        {"local-narl-pilot",
         {"Zorvanta Quelvo Pilot", "Local development build",
          "A local test build. It does not update the public release."}},
        {"beta", publicBeta},
        {"Private-Next-Pilot", publicBeta},
        {"", publicBeta},
        {true, publicBeta},
        {nullptr, publicBeta},
    };
    for (const auto& [channel, expected] : cases) {
        SCOPED_TRACE(channel.dump());
        json info = json::object();
        // The null row stands for a dictionary without the key, so nothing is written for it; the
        // other rows store their value as it is.
        if (!channel.is_null()) info["QuelvoReleaseChannel"] = channel;
        EXPECT_EQ(QuelvoDistribution(InfoDictionary(info)), expected);
    }
}

}  // namespace
}  // namespace quelvo::packaging_test
