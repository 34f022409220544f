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
// The first-run row that asks for it ("Install in Applications" elsewhere), said as a sentence
// rather than naming the folder after the step.
inline const std::string installStep = "Install Quelvo in its install folder";
// Where saved secrets are unlocked (the Keychain elsewhere, as in "Unlock your keychain and try
// again." and "The keychain is locked, so it could not …").
inline const std::string keyring = "the keyring";
inline const std::string keyringAtStart = "The keyring";
// The machine Quelvo runs on ("this Mac" elsewhere, as in "Get this Mac ready before your first
// game.", "Approve this Mac once, then use your game codes at the venue." and "The Mac has a
// separate 14-minute safety cutoff.").
inline const std::string thisComputer = "this computer";
inline const std::string thisComputerAtStart = "This computer";
// The same machine named by its kind ("Mac" elsewhere, as in "Mac name", "(Mac time)", "Mac relay
// output stopped.", "Mac approved for scoring" and "14-minute Mac safety cutoff").
inline const std::string computer = "computer";
inline const std::string computerAtStart = "Computer";
// Machines of that kind ("Macs" elsewhere, as in "Remembered Macs reconnect without entering a
// code" and "Check the download page for the current release and supported Macs.").
inline const std::string computers = "computers";
// The name a computer asks for approval under when the system gives none ("Quelvo Mac" and
// "Zorvanta Quelvo Mac" elsewhere). Only a default for a name field, so a peer may get this one.
inline const std::string fallbackComputerName = "Quelvo computer";
// The header's line under the program's name ("MAC  /  LOCAL ENGINE" and "MAC  /  UI PREVIEW"
// elsewhere).
inline const std::string localEngineHeading = "LINUX  /  LOCAL ENGINE";
inline const std::string previewHeading = "LINUX  /  UI PREVIEW";
// Sentences about what only the other platform has are left out here: "This is separate from Apple
// Continuity Camera." (there is no such camera) and "Allow local-network access if macOS asks."
// (nothing asks).

}  // namespace linuxPlaces

}  // namespace quelvo
