#pragma once

#include <string>

namespace quelvo {

// Operator texts name places of the desktop; where the system's own sentence names a place that
// only another platform has, it names the Linux place instead. The one table of those names.
namespace linuxPlaces {

// Where a folder is looked at and tidied by hand (the Finder elsewhere).
inline const std::string fileManager = "the file manager";
// A button that opens a folder there (named "Finder" elsewhere).
inline const std::string fileManagerButton = "File Manager";
// Where the desktop lets programs use the cameras and microphones (the system's privacy
// settings elsewhere).
inline const std::string cameraPrivacy = "the system's privacy settings for the camera";
inline const std::string microphonePrivacy = "the system's privacy settings for the microphone";
inline const std::string capturePrivacy =
    "the system's privacy settings for the camera and microphone";
// Where the program is installed for everyday use (the Applications folder elsewhere).
inline const std::string installFolder = "the install folder";
// Where saved secrets are unlocked (the Keychain elsewhere).
inline const std::string keyring = "the keyring";

}  // namespace linuxPlaces

}  // namespace quelvo
