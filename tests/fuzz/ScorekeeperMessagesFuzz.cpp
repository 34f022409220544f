// What the scorekeeper page posts, as the web view hands it on (its value as JSON text, read
// leniently, then unsealed): the message bridge answers every message exactly once, with a
// value or one of its own texts, whatever the message holds, and its queue report is judged
// without fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.hpp"
#include "relay/RelayPairingError.hpp"
#include "scoring/QuelvoScorekeeperMessageBridge.hpp"
#include "scoring/ScorekeeperDocumentSeal.hpp"

namespace quelvo {
namespace {

const Uuid game = *Uuid::parse("6f1c2a3b-4d5e-4f60-8172-93a4b5c6d7e8");
const std::string trustedHost = "scores.zorvanta.invalid";

struct PageView final : ScorekeeperPageView {
    std::optional<Url> currentURL() const override {
        return Url::parse("https://scores.zorvanta.invalid/game/" + game.lowerText() +
                          "/scorekeeper");
    }
};

// A route that is down: every request ends in a loss of connection.
class UnreachableBroker final : public QuelvoScoringBroker {
  public:
    void selectGame(std::optional<Uuid>) override {}
    void invalidate() override {}
    Task<QuelvoScoringPageSession> pageSession(Uuid) override {
        return down<QuelvoScoringPageSession>();
    }
    Task<QuelvoScoringResult> execute(QuelvoScoringCommand) override {
        return down<QuelvoScoringResult>();
    }
    Task<QuelvoScoringSnapshot> snapshot(Uuid) override { return down<QuelvoScoringSnapshot>(); }

  private:
    template <class T>
    static Task<T> down() {
        auto refuse = [](Completion<T> done) {
            done(Outcome<T>(
                std::make_exception_ptr(RelayPairingFailure(RelayPairingError::unavailable))));
        };
        co_return co_await completionOf<T>(std::move(refuse));
    }
};

}  // namespace
}  // namespace quelvo

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quelvo;
    // As WebPageGlue::jsonOf reads the posted value: anything that is no JSON is null.
    nlohmann::json posted = nlohmann::json::parse(fuzz::textOf(data, size), nullptr, false);
    if (posted.is_discarded()) posted = nullptr;
    const ScorekeeperDocumentSeal seal;
    const ScorekeeperDocumentSeal::Opened opened = seal.open(posted);
    QUELVO_FUZZ_HOLDS(!opened.sealed);

    ManualExecutor main;
    const auto view = std::make_shared<PageView>();
    const auto health = std::make_shared<ScoreQueueHealth>();
    health->reset(game);
    health->receive(opened.body, 5);
    const auto bridge = QuelvoScorekeeperMessageBridge::make(std::make_shared<UnreachableBroker>(),
                                                             game, trustedHost, main);
    bridge->setWebView(view);
    bridge->setQueueHealth(health);
    // As the top document's sealed message, so that every check behind the seal is reached.
    int answers = 0;
    bridge->receive({view.get(), true, opened.body}, [&](ScorekeeperAnswer answer) {
        ++answers;
        QUELVO_FUZZ_HOLDS(answer.value.has_value() != answer.error.has_value());
    });
    main.runUntilIdle();
    QUELVO_FUZZ_HOLDS(answers == 1);
    return 0;
}
