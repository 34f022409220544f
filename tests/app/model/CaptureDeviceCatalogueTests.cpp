/*
 * Shows that the catalogue reads the LocalCameraRegistry it was built with instead of a copy:
 * cameras added later appear in its list, and cameras it drops vanish from the registry too.
 */
#include "model/CaptureDeviceCatalogue.hpp"

#include <gtest/gtest.h>

#include "cameras/LocalCameraRegistry.hpp"
#include "peers/AbsentParts.hpp"

namespace quelvo {
namespace {

constexpr const char* secret = "00112233445566778899AABBCCDDEEFF";

TEST(CaptureDeviceCatalogueTest, ListsThePhonesPairedInThisRunAndLetsGoOfTheOthers) {
    peers::NoDevices<VideoCaptureDevice> video;
    peers::NoDevices<AudioCaptureDevice> audio;
    LocalCameraRegistry paired;
    CaptureDeviceCatalogue catalogue(video, audio, paired);
    EXPECT_TRUE(catalogue.localCameras().empty());

    // The registry's plain id comes back with a "lan:" prefix, and the name gains a Wi-Fi suffix.
    paired.add(*LocalCameraEndpoint::make("bench", "Bench", "192.168.1.20", 9710, secret));
    paired.add(*LocalCameraEndpoint::make("end-zone", "End Zone", "192.168.1.21", 9710, secret));
    const auto listed = catalogue.localCameras();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].id, "lan:bench");
    EXPECT_EQ(listed[0].name, "Bench · Wi-Fi");

    // Retaining takes the prefixed ids, so "lan:end-zone" survives and "lan:bench" goes.
    catalogue.retainLocalCameras({"lan:end-zone", ""});
    ASSERT_EQ(catalogue.localCameras().size(), 1u);
    EXPECT_EQ(catalogue.localCameras()[0].id, "lan:end-zone");
    EXPECT_FALSE(paired.endpoint("lan:bench"));
}

}  // namespace
}  // namespace quelvo
