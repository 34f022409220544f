#pragma once

#include <string>

#include "engine/AbsentParts.hpp"
#include "model/WebPregameSource.hpp"

namespace quelvo {

// What the application runs with until the parts they stand for are built, beside the engine's
// own (engine/AbsentParts.hpp): each does nothing and reports nothing.

// No web page is ever loaded; the built-in break slate is the waiting screen.
class NoWebPages final : public WebPregameSource {
  public:
    void load(const std::string&) override {}
    void stop() override {}
    void previewDefault(BreakMessage, BreakScreenDetails) override {}
    const Published<bool>& ready() const override { return ready_; }
    const Published<bool>& loading() const override { return loading_; }
    std::shared_ptr<ProgramFrameStore> frames() override { return nullptr; }

  private:
    Published<bool> ready_{false};
    Published<bool> loading_{false};
};

}  // namespace quelvo
