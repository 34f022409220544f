#include "model/FirstRunDecision.hpp"

#include "model/BroadcastState.hpp"
#include "model/UpdateSafety.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

void FirstRunDecision::decide(QuelvoModel& model) {
    if (decided_ || model.isLayoutPreview()) return;
    decided_ = true;
    if (due(model)) model.broadcast().showFirstRun.assign(true);
}

bool FirstRunDecision::due(QuelvoModel& model) {
    return model.info().boolean("QuelvoFirstRunEnabled") == true &&
           !model.defaults().boolValue(completedKey).value_or(false) &&
           !UpdateSafety::of(model).any();
}

}  // namespace quelvo
