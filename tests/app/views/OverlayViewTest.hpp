#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../model/ModelHarness.hpp"
#include "WindowDoubles.hpp"
#include "peers/TemporaryFolder.hpp"
#include "platform/FileDefaultsStore.hpp"

namespace quelvo::window_test {

// An overlay control over the real model, whose settings live in a real defaults file, shown in
// a window under the test display.
template <class View>
class OverlayViewTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { startGtk(); }
    void SetUp() override {
        harness.defaults = std::make_shared<FileDefaultsStore>(settingsFile());
    }
    void TearDown() override {
        window.unset_child();
        view.reset();
        window.destroy();
    }

    // Builds the view over the model, after whatever the test arranged.
    template <class... Arguments>
    View& present(Arguments&&... arguments) {
        return presentOf(harness.model(), std::forward<Arguments>(arguments)...);
    }
    // Builds the view of exactly `arguments`, for a view that takes the parts it uses.
    template <class... Arguments>
    View& presentOf(Arguments&&... arguments) {
        view = std::make_unique<View>(std::forward<Arguments>(arguments)...);
        window.set_child(*view);
        window.set_default_size(260, -1);
        window.present();
        EXPECT_TRUE(iterateUntil([&] { return view->get_mapped(); }));
        return *view;
    }

    std::filesystem::path settingsFile() const { return folder.path() / "defaults.json"; }
    // The defaults file as it is on disk now.
    nlohmann::json stored() const { return nlohmann::json::parse(folder.read("defaults.json")); }
    // The engine calls named `call`, whatever their arguments.
    std::size_t sent(const std::string& call) const {
        std::size_t count = 0;
        for (const std::string& made : harness.engine->calls) {
            count += made.substr(0, made.find(' ')) == call;
        }
        return count;
    }

    peers::TemporaryFolder folder;
    model_test::ModelHarness harness;
    Gtk::Window window;
    std::unique_ptr<View> view;
};

}  // namespace quelvo::window_test
