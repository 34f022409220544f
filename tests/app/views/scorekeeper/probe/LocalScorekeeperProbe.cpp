// The local scorekeeper of a program laid out wherever the test put it, with its own resources:
//   ROOT RULES PROGRAM  opens a game of the local scoring folder ROOT (rules script RULES, run by
//                       PROGRAM) in the local scorekeeper and its panel, then prints "page" or
//                       "no page" for the host's web view and each text the panel shows
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/views/ViewProbe.hpp"
#include "base/Uuid.hpp"
#include "scoring/ScriptedLocalScoringStore.hpp"
#include "views/scorekeeper/LocalScorekeeperPanel.hpp"
#include "web/LocalScorekeeper.hpp"

int main(int argc, char** argv) {
    using namespace quelvo;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROOT RULES PROGRAM\n", argv[0]);
        return 2;
    }
    view_test::startGtk();
    std::stringstream rules;
    rules << std::ifstream(argv[2]).rdbuf();
    ScriptedLocalScoringStore::Options options;
    options.rulesProgram = argv[3];
    ScriptedLocalScoringStore store(argv[1], rules.str(), options);

    LocalScorekeeper host(nullptr);
    WebKitNetworkSession* session = webkit_network_session_new_ephemeral();
    host.open(Uuid::random(), store, std::nullopt, session);
    Gtk::Window window;
    LocalScorekeeperPanel panel(
        host, [] {}, [] {});
    window.set_default_size(420, 200);
    window.set_child(panel);
    window.present();
    std::printf("%s\n", host.web().get() ? "page" : "no page");
    for (const std::string& text : view_test::shownTexts(panel)) {
        std::printf("%s\n", text.c_str());
    }
    if (!host.web().get()) view_test::screenshot(panel, "local-scorekeeper-missing");
    window.unset_child();
    host.close();
    g_object_unref(session);
    return 0;
}
