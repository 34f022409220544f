#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelvo {

// The validated description of one broadcast production, read from a strict JSON document of
// schema version 1. A session exists only through decode(), so every session satisfies every
// rule and its derived values (the resource namespace above all) are safe to use.
class ProductionSession {
  public:
    static constexpr std::size_t maxDocumentBytes = 1024 * 1024;

    enum class Mode { direct, relay, mix };
    enum class OriginKind { standalone, teams, schools };
    enum class OverlayOwner { source, cloud };
    enum class Provider { youtube, custom };
    enum class FallbackKind { none, slate };
    enum class Role { program, camera, commentary, annotation };

    struct Origin {
        OriginKind kind;
        std::optional<std::string> eventId;
    };
    struct Score {
        std::string gameId;
        OverlayOwner owner;
    };
    struct Destination {
        Provider provider;
        // A reference to credentials kept elsewhere, never a URL or a stream key.
        std::string connectionId;
        std::optional<std::string> watchUrl;
    };
    struct Archive {
        bool program;
        bool annotations;
    };
    struct Fallback {
        FallbackKind kind;
        bool scoreboard;
    };
    struct Input {
        std::string id;
        Role role;
    };

    // Parses, checks the keys of every object (none missing, none extra), reads the typed
    // records and validates them. Throws JsonError for text that is not JSON or a value of the
    // wrong type, and QuelvoError with the operator's sentence for a wrong shape or a broken rule.
    static ProductionSession decode(std::string_view document);

    // Throws QuelvoError with the message of the first rule that fails.
    void validate() const;

    // Relayed or mixed in the cloud.
    bool requiresCloudWorker() const;
    // Ids of the inputs that are not annotations, and of those that are, in document order.
    std::vector<std::string> programInputIDs() const;
    std::vector<std::string> privateInputIDs() const;
    // "quelvo/<accountId>/<sessionId>".
    std::string resourceNamespace() const;

    std::int64_t schemaVersion() const { return schemaVersion_; }
    const std::string& sessionId() const { return sessionId_; }
    const std::string& accountId() const { return accountId_; }
    const std::string& code() const { return code_; }
    const std::string& title() const { return title_; }
    const Origin& origin() const { return origin_; }
    Mode mode() const { return mode_; }
    const std::optional<Score>& score() const { return score_; }
    const Destination& destination() const { return destination_; }
    const Archive& archive() const { return archive_; }
    const Fallback& fallback() const { return fallback_; }
    const std::vector<Input>& inputs() const { return inputs_; }

  private:
    ProductionSession() = default;

    std::int64_t schemaVersion_ = 0;
    std::string sessionId_;
    std::string accountId_;
    std::string code_;
    std::string title_;
    Origin origin_{};
    Mode mode_{};
    std::optional<Score> score_;
    Destination destination_{};
    Archive archive_{};
    Fallback fallback_{};
    std::vector<Input> inputs_;
};

}  // namespace quelvo
