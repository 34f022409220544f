#include "packaging/QuelvoDistribution.hpp"

namespace quelvo {

namespace {

struct ChannelRow {
    const char* channel;
    const char* name;
    const char* label;
    const char* detail;
};

// "Macs" stays as the build's own text: the download page lists the supported machines.
constexpr ChannelRow rows[] = {
    {"private-next-pilot", "Zorvanta Quelvo", "Release candidate",
     "The current Quelvo release candidate. Install updates from Check for Updates after "
     "stopping the program and saving recordings."},
    {"private-backup-rc", "Zorvanta Quelvo Backup", "Older backup build",
     "A retained field build for rollback. Use the current Zorvanta Quelvo for rehearsals."},
    {"private-ending-rehearsal", "Zorvanta Quelvo Rehearsal", "Older rehearsal build",
     "A retained test build. Use the current Zorvanta Quelvo for rehearsals."},
    {"local-narl-pilot", "Zorvanta Quelvo Pilot", "Local development build",
     "A local test build. It does not update the public release."},
};

constexpr ChannelRow publicBeta = {
    "", "Zorvanta Quelvo", "Public beta",
    "The published Quelvo beta. Check the download page for the current release and supported "
    "Macs."};

const ChannelRow& rowOf(const std::string& channel) {
    for (const ChannelRow& row : rows) {
        if (channel == row.channel) return row;
    }
    return publicBeta;
}

}  // namespace

QuelvoDistribution::QuelvoDistribution(const InfoDictionary& info) {
    const ChannelRow& row = rowOf(info.string("QuelvoReleaseChannel").value_or(""));
    name = row.name;
    label = row.label;
    detail = row.detail;
}

}  // namespace quelvo
