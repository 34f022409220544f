#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/CapturePermission.hpp"
#include "model/DeviceCatalogue.hpp"
#include "platform/Task.hpp"

namespace quelvo::model_test {

class ListedDevices final : public DeviceCatalogue {
  public:
    std::vector<CaptureDevice> videoDevices() override { return video; }
    std::vector<CaptureDevice> audioDevices() override { return audio; }
    std::vector<CaptureDevice> localCameras() override { return local; }
    void retainLocalCameras(const std::set<std::string>& ids) override;

    std::vector<CaptureDevice> video;
    std::vector<CaptureDevice> audio;
    std::vector<CaptureDevice> local;
};

// Answers each kind as told (granted unless told otherwise) and remembers what was asked.
class ScriptedPermission final : public CapturePermission {
  public:
    Task<bool> authorize(CaptureMediaType type, std::vector<std::string> devices) override;

    std::map<CaptureMediaType, bool> answers;
    std::vector<CaptureMediaType> asked;
    // The devices of each question, in order.
    std::vector<std::vector<std::string>> devices;
};

// The identifier of the first device whose name holds `part`; empty when none does.
std::string deviceIDNamed(const std::vector<CaptureDevice>& devices, std::string_view part);

}  // namespace quelvo::model_test
