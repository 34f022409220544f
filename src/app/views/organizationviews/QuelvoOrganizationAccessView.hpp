#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/OrganizationAccessContent.hpp"
#include "platform/Executor.hpp"

namespace quelvo {

// Whether this computer is approved by one school or team, with the request, its code, the
// refresh, the retry and forgetting, and, when asked, the organization's upcoming games with
// the actions of the selected one. Every request and every secret-store access is the model's;
// the view shows its published values and starts its operations on the main executor.
class QuelvoOrganizationAccessView : public Gtk::Box {
  public:
    using OpenGame =
        std::function<void(const QuelvoOrganizationScope&, const QuelvoOrganizationGame&)>;
    struct Options {
        bool showsSchedule = false;
        std::function<void()> openRehearsal;
        OpenGame openGame;
        // The build's settings the private broadcast and rehearsal rules read.
        InfoDictionary broadcastInfo;
        // Hands a web page to the desktop's browser.
        std::function<void(const Url&)> openURL;
    };

    // `main` outlives the view. `hostName` is the computer's name as the system reports it; none
    // or an empty one starts the name field with the fallback.
    QuelvoOrganizationAccessView(std::shared_ptr<QuelvoOrganizationModel> model,
                                 QuelvoOrganizationScope scope, Executor& main, Options options,
                                 std::optional<std::string> hostName);
    ~QuelvoOrganizationAccessView() override;
    // The approval alone, as scoring needs it: no schedule, nothing to open from it, the name
    // field starting with this computer's name.
    static std::unique_ptr<QuelvoOrganizationAccessView> approvalOnly(
        std::shared_ptr<QuelvoOrganizationModel> model, QuelvoOrganizationScope scope,
        Executor& main, InfoDictionary broadcastInfo, std::function<void(const Url&)> openURL);

    // The forget confirmation while it is shown, for the tests to read and answer.
    Gtk::MessageDialog* confirmation() const { return confirmation_.get(); }
    void answerConfirmation(int response);

  private:
    void buildForm();
    void render();
    void returnNameToForm();
    void releaseRetired();
    std::unique_ptr<Gtk::Box> section();
    void addWaiting(Gtk::Box& box);
    void addConnected(Gtk::Box& box);
    void addSaved(Gtk::Box& box);
    void addSchedule(Gtk::Box& box);
    void addChips(Gtk::Box& box);
    void addGames(Gtk::Box& box, const std::vector<QuelvoOrganizationGame>& filtered);
    void chooseScheduledOnly(bool scheduledOnly);
    // Checks the name as the service would before anything is sent.
    bool nameAccepted();
    void request();
    void updateApproval();
    void openGame(const QuelvoOrganizationGame& game);
    void openURL(const std::optional<Url>& url);
    void run(Task<void> task);
    void confirmForget();

    std::shared_ptr<QuelvoOrganizationModel> model_;
    QuelvoOrganizationScope scope_;
    Executor& main_;
    Options options_;
    std::optional<QuelvoScoringRehearsal> rehearsal_;
    bool showAllGames_ = false;
    bool scheduledBroadcastsOnly_ = true;

    Gtk::Label title_;
    Gtk::Box form_{Gtk::Orientation::VERTICAL, 8};
    Gtk::Label intro_;
    // The name field and why a name was refused: in the form, or under the selected game while
    // a name refused at the approval update is corrected there.
    Gtk::Box nameBox_{Gtk::Orientation::VERTICAL, 4};
    Gtk::Entry name_;
    Gtk::Label nameIssue_;
    bool correctingName_ = false;
    Gtk::Button request_{"Request approval"};
    Gtk::Box sectionSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<Gtk::Box> section_;
    // Sections replaced while one of their own buttons is being handled; let go when idle.
    std::vector<std::unique_ptr<Gtk::Box>> retired_;
    Gtk::Label message_;
    Gtk::Button forget_;
    std::unique_ptr<Gtk::MessageDialog> confirmation_;
};

}  // namespace quelvo
