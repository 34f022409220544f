#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.hpp"
#include "platform/Clock.hpp"
#include "scoring/LocalRulesProcess.hpp"
#include "scoring/LocalScoringStore.hpp"

namespace quelvo {

// The local scoring store over its folder: "<game id>.json" per game, rewritten whole through
// the writer, and "<game id>.lock", which serialises the read-modify-write of one game across
// windows and processes. Every change is computed by the rules script in its own process and
// checked with the reading rules before it is written, so a bad reply never replaces a good
// document.
class ScriptedLocalScoringStore final : public LocalScoringStore {
  public:
    static constexpr const char* exists = "This local game already exists.";
    static constexpr const char* invalidResult = "Local scoring returned an invalid result.";
    static constexpr const char* full =
        "The local scoring file is full. Export it before continuing.";
    static constexpr const char* invalidRequest = "Invalid local scoring request.";
    static constexpr const char* notSaved = "The local score was not saved.";
    static constexpr const char* changed =
        "The saved score changed. Reopen the saved-game selection before starting fresh.";
    static constexpr std::size_t maxCommandBytes = 16'384;

    // `replace` puts a new version over the old; `create` refuses when a file is already there.
    enum class WriteMode { replace, create };
    using Writer = std::function<void(std::string_view bytes, const std::filesystem::path& file,
                                      WriteMode mode)>;
    // Whole file or nothing, owner-only.
    static void writeAtomically(std::string_view bytes, const std::filesystem::path& file,
                                WriteMode mode);

    struct Options {
        std::filesystem::path rulesProgram = LocalRulesProcess::installedProgram();
        std::chrono::milliseconds deadline = LocalRulesProcess::defaultDeadline;
        Writer write = writeAtomically;
        const WallClock* wallClock = nullptr;  // the system's when none
    };

    // Starts the rules with `reducer`'s text, then creates the folder with its parents.
    ScriptedLocalScoringStore(std::filesystem::path root, std::string reducer);
    ScriptedLocalScoringStore(std::filesystem::path root, std::string reducer, Options options);

    const std::filesystem::path& root() const override { return root_; }
    std::string read(const Uuid& gameID) override;
    std::string create(const nlohmann::json& game) override;
    Executed execute(const nlohmann::json& command, std::int64_t expectedRevision,
                     const Uuid& gameID) override;
    std::string freshCopy(const Uuid& gameID, std::int64_t expectedRevision) override;
    std::vector<nlohmann::json> savedGames() override;
    void exportGame(const Uuid& gameID, const std::filesystem::path& file) override;

    // The validated document of the game.
    nlohmann::json document(const Uuid& gameID) const;
    // "<lower-case id>.json" in the folder.
    std::filesystem::path path(const Uuid& gameID) const;

  private:
    nlohmann::json invoke(const nlohmann::json& request);
    nlohmann::json createDocument(const nlohmann::json& game);
    // Answers the bytes written.
    std::string persist(const nlohmann::json& document, const std::string& id, WriteMode mode);
    nlohmann::json readDocument(const std::string& id) const;
    std::filesystem::path lockFile(const std::string& id) const;
    nlohmann::json freshGame(const nlohmann::json& old, const std::string& oldID) const;

    std::filesystem::path root_;
    Options options_;
    LocalRulesProcess rules_;
};

}  // namespace quelvo
