/*
 * Records what its caller asks for and answers from public fields the test sets beforehand or
 * changes midway.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "replays/HighlightPlayback.hpp"

namespace quelvo::peers {

// A clip's player whose preparation the test answers through `completion`, with pictures until
// `framesUntil` seconds and a constant sound.
class ScriptedHighlightPlayback final : public HighlightPlayback {
  public:
    void prepare(const std::filesystem::path& file, double, bool isStill, bool soundOnly,
                 Completion done) override {
        // Nothing completes here: the caller stays in preparation until the test invokes the
        // stored `completion`.
        prepared = file;
        still = isStill;
        audioOnly = soundOnly;
        completion = std::move(done);
    }
    FrameRef frame(double seconds) override {
        // Logged before the check, so requests past the end or after a stop show up in `asked`
        // too.
        asked.push_back(seconds);
        // The end is exclusive: with framesUntil at 2.0, 1.99 still gives the picture and 2.0
        // gives null.
        return stopped || seconds >= framesUntil ? nullptr : picture;
    }
    std::vector<float> audio(double) override { return std::vector<float>(3200, sound); }
    void stop() override { stopped = true; }

    std::filesystem::path prepared;
    bool still = false;
    bool audioOnly = false;
    Completion completion;
    bool stopped = false;
    double framesUntil = 1e9;
    float sound = 0.25f;
    FrameRef picture = std::make_shared<ProgramFrame>(4, 4);
    std::vector<double> asked;
};

}  // namespace quelvo::peers
