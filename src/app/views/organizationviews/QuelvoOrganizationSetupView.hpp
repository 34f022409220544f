#pragma once

#include <gtkmm.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/OrganizationSetup.hpp"
#include "views/components/OrganizationSetupRequest.hpp"
#include "views/organizationviews/QuelvoOrganizationAccessView.hpp"

namespace quelvo {

// The organization page of the new broadcast: the schools or teams this computer is connected
// to, the menu that adds another, and the access view of the chosen one. The choice and the one
// approval model behind it are the setup's; the page builds the model when shown and suspends it
// when it goes away.
class QuelvoOrganizationSetupView : public Gtk::Box {
  public:
    // What the access view is given besides its model and scope.
    struct Environment {
        InfoDictionary info;
        std::function<void(const Url&)> openURL;
    };

    // `connections` must outlive the view.
    QuelvoOrganizationSetupView(OrganizationSetupRequest request,
                                const OrganizationConnections& connections,
                                Environment environment);
    ~QuelvoOrganizationSetupView() override;

    OrganizationSetup& setup() { return setup_; }
    // The access view of the chosen organization, while one is shown.
    QuelvoOrganizationAccessView* accessView() const { return access_.get(); }
    // The menu's action, as its items run it, for the scope with `id`.
    void chooseFromMenu(const std::string& id);

  private:
    void render();
    void followLock();
    void renderScopes(bool locked);
    void renderAccess();
    void releaseRetired();
    bool locked() const;
    Glib::RefPtr<Gio::Menu> menuOf(const std::vector<QuelvoOrganizationScope>& scopes) const;

    OrganizationSetupRequest request_;
    const OrganizationConnections& connections_;
    Environment environment_;
    OrganizationSetup setup_;

    Gtk::Label heading_;
    Gtk::Box rowsSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<Gtk::Box> rows_;
    Gtk::Box addBlock_{Gtk::Orientation::VERTICAL, 6};
    Gtk::Box addRow_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Label addTitle_;
    Gtk::MenuButton menu_;
    Gtk::Label lockText_;
    Gtk::Box accessSlot_{Gtk::Orientation::VERTICAL, 0};
    std::unique_ptr<QuelvoOrganizationAccessView> access_;
    QuelvoOrganizationModel* shownModel_ = nullptr;
    Gtk::Label issue_;
    std::vector<std::unique_ptr<Gtk::Widget>> retired_;
    Glib::RefPtr<Gio::SimpleActionGroup> actions_ = Gio::SimpleActionGroup::create();
    bool shownLocked_ = false;
    sigc::connection lockChanged_;
};

}  // namespace quelvo
