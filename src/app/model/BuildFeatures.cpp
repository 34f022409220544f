/*
 * Reads three switches from the info dictionary; a key that is missing takes the same value as the
 * struct's own initializer.
 */
#include "model/BuildFeatures.hpp"

#include "platform/InfoDictionary.hpp"

namespace quelvo {

BuildFeatures BuildFeatures::of(const InfoDictionary& info) {
    return {.adHoc = info.boolean("QuelvoAdHocEnabled").value_or(true),
            .embeddedScoring = info.boolean("QuelvoEmbeddedScoringEnabled").value_or(false),
            .layoutPreview = info.boolean("QuelvoLayoutPreviewOnly").value_or(false)};
}

}  // namespace quelvo
