#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quelvo {

// The rules script of local scoring, evaluated once in a JavaScriptCore context of its own. Runs
// only inside the rules process, where a script that never returns can be ended from outside.
class LocalRulesContext {
  public:
    // What one call of the rules gave.
    struct Reply {
        enum class Kind { value, exception, nothing };
        Kind kind = Kind::nothing;
        // The returned value's text, or the exception's ("Error: message").
        std::string text;
    };

    enum class Failure { noContext, rulesUnusable };

    // Evaluates the deep-copy prelude, then the rules; nothing on success.
    std::optional<Failure> load(std::string_view rules);

    // Calls QuelvoLocalRules.invoke with the request text.
    Reply invoke(std::string_view request);

    LocalRulesContext();
    ~LocalRulesContext();
    LocalRulesContext(const LocalRulesContext&) = delete;
    LocalRulesContext& operator=(const LocalRulesContext&) = delete;

  private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

}  // namespace quelvo
