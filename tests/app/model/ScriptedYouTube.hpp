#pragma once

#include "HeldCalls.hpp"
#include "model/YouTubeEventControl.hpp"

namespace quelvo::model_test {

// YouTube event control as a test sets it, with each status read held until answered.
class ScriptedYouTube final : public YouTubeEventControl {
  public:
    bool supportsYouTubeControl() const override { return supports; }
    bool schoolYouTubeEndControl() const override { return schoolEnds; }
    bool hasClient() const override { return client; }
    Task<YouTubeControlState> status() override { return statuses.call("status"); }
    // Nothing runs of its own: a test that needs a busy control sets these.
    const Published<bool>& busy() const override { return busy_; }
    const Published<bool>& statusChecking() const override { return statusChecking_; }

    bool supports = false;
    bool schoolEnds = false;
    bool client = false;
    HeldCalls<YouTubeControlState> statuses;

  private:
    Published<bool, ScriptedYouTube> busy_;
    Published<bool, ScriptedYouTube> statusChecking_;
};

}  // namespace quelvo::model_test
