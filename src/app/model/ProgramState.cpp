/*
 * Stores each engine report, but notifies of a recording only once until the archive is forgotten.
 */
#include "model/ProgramState.hpp"

#include <utility>

namespace quelvo {

void ProgramState::acceptEngineStatus(EngineStatus status) {
    status_.assign(std::move(status));
}

void ProgramState::noteRecording() {
    if (!archiveWasStarted_.get()) archiveWasStarted_.assign(true);
}

}  // namespace quelvo
