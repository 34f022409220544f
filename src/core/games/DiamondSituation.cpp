/*
 * Converts the outs and the occupied bases to JSON and back. Decoding the situation hands the
 * "runners" object to the decoder for Runners, and both ask for every key, so the structs'
 * defaults do not stand in for missing ones.
 */
#include "games/DiamondSituation.hpp"

namespace quelvo {

nlohmann::json toJson(const DiamondSituation& situation) {
    return {{"outs", situation.outs},
            {"runners",
             {{"first", situation.runners.first},
              {"second", situation.runners.second},
              {"third", situation.runners.third}}}};
}

DiamondSituation::Runners JsonDecode<DiamondSituation::Runners>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    DiamondSituation::Runners runners;
    runners.first = object.required<bool>("first");
    runners.second = object.required<bool>("second");
    runners.third = object.required<bool>("third");
    return runners;
}

DiamondSituation JsonDecode<DiamondSituation>::decode(const JsonNode& node) {
    const JsonObjectReader object = node.object();
    const JsonNode outs = object.field("outs");
    DiamondSituation situation;
    situation.outs = outs.as<std::int64_t>();
    // Checked through the node of the key itself, so the failure is raised on "outs" and not on
    // the whole object.
    if (situation.outs < 0 || situation.outs > 3) outs.fail("Invalid outs");
    situation.runners = object.required<DiamondSituation::Runners>("runners");
    return situation;
}

}  // namespace quelvo
