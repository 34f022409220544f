#pragma once

#include "engine/EngineStatus.hpp"
#include "model/Published.hpp"

namespace quelvo {

// The program as the model knows it: the engine's last report, whether this broadcast's
// recording has run, and the model's own work on the program under way. Lives on the main
// executor.
class ProgramState {
  public:
    const Published<EngineStatus>& status() const { return status_; }
    // The program is being started, stopped or cancelled: nothing else may change it meanwhile.
    const Published<bool>& busy() const { return busy_; }
    // The chosen inputs are on their way to the engine.
    const Published<bool>& applyingInputs() const { return applyingInputs_; }
    // The local recording of the loaded broadcast has run at some point.
    const Published<bool>& archiveWasStarted() const { return archiveWasStarted_; }

    // Each report of the engine, on the main executor.
    void acceptEngineStatus(EngineStatus status);
    // A recording runs now, so the loaded broadcast has its archive.
    void noteRecording();
    // The next broadcast has no recording yet.
    void forgetArchive() { archiveWasStarted_.assign(false); }
    void setBusy(bool busy) { busy_.assign(busy); }
    void setApplyingInputs(bool applying) { applyingInputs_.assign(applying); }

  private:
    Published<EngineStatus, ProgramState> status_;
    Published<bool, ProgramState> busy_;
    Published<bool, ProgramState> applyingInputs_;
    Published<bool, ProgramState> archiveWasStarted_;
};

}  // namespace quelvo
