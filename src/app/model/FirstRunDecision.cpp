/*
 * Latches one decision and shows the first-run sheet if due agrees.
 */
#include "model/FirstRunDecision.hpp"

#include "model/BuildFeatures.hpp"
#include "model/UpdateSafety.hpp"
#include "model/WindowRequests.hpp"
#include "platform/DefaultsStore.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

void FirstRunDecision::decide(QuelvoModel& model) {
    if (decided_ || model.features().layoutPreview) return;
    // Set before due is asked, so a refusal is final too: work that ends later does not bring the
    // sheet up.
    decided_ = true;
    if (due(model)) model.window().show(Sheet::firstRun);
}

bool FirstRunDecision::due(QuelvoModel& model) {
    return model.info().boolean("QuelvoFirstRunEnabled") == true &&
           !model.defaults().boolValue(completedKey).value_or(false) &&
           !UpdateSafety::of(model).any();
}

}  // namespace quelvo
