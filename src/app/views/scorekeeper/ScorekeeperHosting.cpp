/*
 * Keeps one of two scorekeeper panels in the box: the local one while the model holds the id of a
 * locally scored game, the embedded one otherwise. The preparation calls back to open or close the
 * local scorekeeper, while the swap of panels follows separately, from the change of that id.
 */
#include "views/scorekeeper/ScorekeeperHosting.hpp"
#include "model/LocalScoring.hpp"
#include "scoring/LocalScoringStore.hpp"

#include <utility>

namespace quelvo {

// The order of the members matters: `operations_` is filled before `prepare` is called on it.
// `preparation_` is made last, after the embedded panel whose browser callback uses it, so that
// callback may run only once construction is over.
ScorekeeperHosting::ScorekeeperHosting(LocalScoring& localScoring, LocalScorekeeper& local,
                                       Operations operations, WorkspaceViewState& view,
                                       ScorekeeperCoordination& scoring,
                                       OrganizationAccessFactory organizationAccess)
    : Gtk::Box(Gtk::Orientation::VERTICAL),
      localScoring_(localScoring),
      operations_(std::move(operations)),
      view_(view),
      local_(local),
      localPanel_(
          local_, [this] { view_.showScorekeeper.assign(false); },
          [this] { localScoring_.exportLocalScoring(); }),
      devicePanel_(scoring, scoring.main(),
                   {[this] { preparation_->openInBrowser(); },
                    [this] { view_.showScorekeeper.assign(false); },
                    [this](const Url& page) { operations_.openLink(page); }},
                   std::move(organizationAccess)),
      preparation_(operations_.prepare(
          {[this](const Uuid& game, LocalScoringStore& store) { openLocal(game, store); },
           [this] { local_.close(); }})) {
    localPanel_.set_vexpand(true);
    devicePanel_.set_vexpand(true);
    operations_.reportQueueHealth(scoring.browser().queueHealth());
    localGame_ = localScoring.localScoringGameID().changed().connect(
        sigc::mem_fun(*this, &ScorekeeperHosting::showPanel));
    showPanel();
}

// The page closes with the window that shows it.
ScorekeeperHosting::~ScorekeeperHosting() {
    // Disconnected first, so a change of the game id can no longer reach showPanel while the
    // panels are taken out.
    localGame_.disconnect();
    local_.close();
    for (Gtk::Widget* panel :
         {static_cast<Gtk::Widget*>(&localPanel_), static_cast<Gtk::Widget*>(&devicePanel_)}) {
        if (panel->get_parent()) remove(*panel);
    }
}

// The local panel while a game is scored on this computer, else the embedded scorekeeper's.
void ScorekeeperHosting::showPanel() {
    const bool local = localScoring_.localScoringGameID()->has_value();
    Gtk::Widget& shown = local ? static_cast<Gtk::Widget&>(localPanel_) : devicePanel_;
    Gtk::Widget& hidden = local ? static_cast<Gtk::Widget&>(devicePanel_) : localPanel_;
    // At most one panel is attached at a time. A change from one local game to another finds both
    // tests false and leaves the panel in place.
    if (hidden.get_parent()) remove(hidden);
    if (!shown.get_parent()) append(shown);
}

void ScorekeeperHosting::openLocal(const Uuid& gameID, LocalScoringStore& store) {
    local_.open(gameID, store, std::nullopt, nullptr);
}

}  // namespace quelvo
