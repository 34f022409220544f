/*
 * Lets a test play the web pregame source: it sets the two public flags itself, ready() and
 * loading() hand out those same objects by reference, and the frame store, made with the source,
 * is shared with callers of frames().
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/Published.hpp"
#include "model/WebPregameSource.hpp"

namespace quelvo::model_test {

class ScriptedWebSource final : public WebPregameSource {
  public:
    void load(const std::string& text) override;
    void stop() override;
    void previewDefault(BreakMessage message, BreakScreenDetails details) override;
    const Published<bool>& ready() const override { return readyFlag; }
    const Published<bool>& loading() const override { return loadingFlag; }
    std::shared_ptr<ProgramFrameStore> frames() override { return store; }

    Published<bool, Unowned> readyFlag;
    Published<bool, Unowned> loadingFlag;
    std::shared_ptr<ProgramFrameStore> store = std::make_shared<ProgramFrameStore>();
    std::vector<std::string> calls;
};

}  // namespace quelvo::model_test
