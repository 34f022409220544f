#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/ProgramFrameStore.hpp"
#include "graphics/BreakMessage.hpp"
#include "graphics/BreakScreenDetails.hpp"
#include "model/Published.hpp"

namespace quelvo {

// The web page shown as the waiting and break screen, loaded off screen and captured.
class WebPregameSource {
  public:
    virtual ~WebPregameSource() = default;

    // Stops any previous page and loads this one when it is a valid public https address.
    virtual void load(const std::string& text) = 0;
    // Stops loading and capturing and clears the frames; again it does nothing more.
    virtual void stop() = 0;
    // Shows the built-in break slate in the preview instead of a page.
    virtual void previewDefault(BreakMessage message, BreakScreenDetails details) = 0;

    // True while frames of the loaded page arrive.
    virtual const Published<bool>& ready() const = 0;
    virtual const Published<bool>& loading() const = 0;
    virtual std::shared_ptr<ProgramFrameStore> frames() = 0;

    // Called on the main executor with a problem of the page, in the operator's words.
    std::function<void(const std::string&)> onIssue;
};

}  // namespace quelvo
