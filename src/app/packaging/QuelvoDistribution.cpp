/*
 * Turns the release channel into the three texts of the about window. The known channels sit in a
 * constant table searched by exact comparison, with the public beta as the fallback. The
 * constructor copies the row's texts into its own strings, so the object does not depend on the
 * table.
 */
#include "packaging/QuelvoDistribution.hpp"

#include "base/LinuxPlaces.hpp"

namespace quelvo {

namespace {

struct ChannelRow {
    const char* channel;
    const char* name;
    const char* label;
    const char* detail;
};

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

const std::string publicBetaDetail =
    "The published Quelvo beta. Check the download page for the current release and supported " +
    linuxPlaces::computers + ".";
// Keeps a pointer into publicBetaDetail, so that string has to be defined above this row and stay
// unchanged.
const ChannelRow publicBeta = {"", "Zorvanta Quelvo", "Public beta", publicBetaDetail.c_str()};

// Every row lives as long as the program, so returning a reference is sound.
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
