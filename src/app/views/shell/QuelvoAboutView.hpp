#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <optional>

#include "model/QuelvoLinks.hpp"
#include "model/UrlOpener.hpp"
#include "packaging/QuelvoDistribution.hpp"
#include "platform/InfoDictionary.hpp"

namespace quelvo {

// The about window: which build runs (name, version, build number, release channel and its
// explanation), the maker's privacy, terms and help pages, and the folder of the licence texts
// shipped with the program. Escape closes it like "Done". It changes nothing but itself.
class QuelvoAboutView final : public Gtk::Window {
  public:
    struct Build {
        // The build's Info.json, for the version line.
        InfoDictionary info;
        // share/zorvanta-quelvo/, when there is one.
        std::optional<std::filesystem::path> resources;
    };

    QuelvoAboutView(QuelvoDistribution distribution, Build build, UrlOpener& opener);

    // "Version 1.4.0 · Build 43", with "Preview" and "—" for missing values.
    static std::string versionLine(const InfoDictionary& info);

  private:
    void addIcon();
    Gtk::Label& addLabel(const std::string& text, const char* style);
    void addLinks();
    void addLink(Gtk::Box& row, const char* title, const std::optional<Url>& page);
    void addButtons();
    Gtk::Button& linkButton(const char* title);

    Build build_;
    UrlOpener& opener_;
    QuelvoLinks links_;
    Gtk::Box stack_{Gtk::Orientation::VERTICAL, 18};
};

}  // namespace quelvo
