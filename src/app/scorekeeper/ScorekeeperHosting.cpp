/*
 * Connects the model's scoring state to the scorekeeper page in the window. Showing the
 * scorekeeper opens the page for the current game, a change of game closes it, and each score the
 * page saves is passed on to the model. Errors caught on the way become notices.
 */
#include "scorekeeper/ScorekeeperHosting.hpp"

#include <string>

namespace quelvo {

ScorekeeperHosting::ScorekeeperHosting(QuelvoModel& model)
    : Gtk::Box(Gtk::Orientation::VERTICAL),
      model_(model),
      localPanel_(
          local_, [this] { model_.broadcast().showScorekeeper.assign(false); },
          [this] { model_.localScoring().exportLocalScoring(); }),
      localGameID_(model.localScoring().localScoringGameID.get()) {
    localPanel_.set_vexpand(true);
    append(localPanel_);
    model.broadcast().showScorekeeper.changed().connect(
        sigc::mem_fun(*this, &ScorekeeperHosting::onShowScorekeeper));
    model.localScoring().localScoringGameID.changed().connect(
        sigc::mem_fun(*this, &ScorekeeperHosting::onLocalGameChanged));
}

void ScorekeeperHosting::onShowScorekeeper() {
    // The signal also fires on hiding, so the present value is read before anything opens.
    if (model_.broadcast().showScorekeeper.get() && model_.embeddedScoringEnabled()) {
        prepareScorekeeper();
    }
}

// Another local game closes the page of the one before.
void ScorekeeperHosting::onLocalGameChanged() {
    const std::optional<Uuid>& id = model_.localScoring().localScoringGameID.get();
    // A notification that carries the same game leaves the page open.
    if (id == localGameID_) return;
    localGameID_ = id;
    local_.close();
}

void ScorekeeperHosting::prepareScorekeeper() {
    LocalScoring& scoring = model_.localScoring();
    const std::optional<Uuid> game = scoring.localScoringGameID.get();
    // With no game chosen there is nothing to open, and no notice is raised.
    if (!game) return;
    LocalScoringStore* store = nullptr;
    // Getting the store can throw; the operator then sees the reason and the page is not opened.
    try {
        store = &scoring.scoringStore();
    } catch (const std::exception& error) {
        model_.broadcast().setNotice(std::string(error.what()));
        return;
    }
    local_.open(*game, *store, std::nullopt, nullptr,
                [this](const std::string& document) { acceptLocalScore(document); });
}

// A score the page saved that the board cannot take is the operator's notice; the page stays.
void ScorekeeperHosting::acceptLocalScore(const std::string& document) {
    try {
        model_.localScoring().acceptLocalScore(document);
    } catch (const std::exception& error) {
        model_.broadcast().setNotice(std::string(error.what()));
    }
}

}  // namespace quelvo
