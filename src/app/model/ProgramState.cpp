#include "model/ProgramState.hpp"

#include <utility>

namespace quelvo {

EngineStatus ProgramState::acceptEngineStatus(EngineStatus status) {
    return status_.assign(std::move(status));
}

void ProgramState::noteRecording() {
    if (!archiveWasStarted_.get()) archiveWasStarted_.assign(true);
}

}  // namespace quelvo
