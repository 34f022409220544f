#pragma once

#include <gtkmm.h>

#include <array>
#include <memory>

#include "model/presentation/ProgramFeeds.hpp"
#include "platform/WorkerPool.hpp"
#include "views/monitor/AudioPreviewTile.hpp"
#include "views/monitor/CameraPreviewTile.hpp"

namespace quelvo {

class ContentControls;
class InputSettings;
class ProgramControl;

// The five equal tiles under the program picture: the three cameras, which cut the program,
// then "Mixing" and "Ambient", which mute their channel.
class MonitorPreviewRow : public Gtk::Box {
  public:
    MonitorPreviewRow(const ProgramControl& program, InputSettings& inputs,
                      ContentControls& content, const ProgramFeeds& feeds);

    CameraPreviewTile& camera(CameraSlot slot) { return *cameras_[CameraSlots::index(slot)]; }
    AudioPreviewTile& mixing() { return mixing_; }
    AudioPreviewTile& ambient() { return ambient_; }

  private:
    void refresh();
    void cut(CameraSlot slot);
    void toggleMixing();
    void toggleAmbient();

    const ProgramControl& program_;
    InputSettings& inputs_;
    ContentControls& content_;
    const ProgramFeeds& feeds_;
    WorkerPool scaler_{1, "quelvo.thumbnails"};
    std::array<std::unique_ptr<CameraPreviewTile>, 3> cameras_;
    AudioPreviewTile mixing_;
    AudioPreviewTile ambient_;
};

}  // namespace quelvo
