#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/ChildProcess.hpp"

namespace quelvo::peers {

// A sound server of the test's own: a private runtime folder, a unix socket without cookie
// and no modules but the ones the test loads. Inputs are pipe sources fed by the test.
class PulseAudioServer {
  public:
    PulseAudioServer();
    ~PulseAudioServer();
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // For a client's server setting, "unix:" and the socket path.
    std::string address() const { return "unix:" + socketPath_; }

    // Loads a pipe source; answers the module index. Samples written with `feed` come out of
    // the source as captured audio.
    int loadPipeSource(const std::string& name, int rate, int channels);
    // An output whose monitor the server offers as a source too.
    int loadNullSink(const std::string& name);
    void unloadModule(int module);
    // Writes float samples into the pipe of a loaded source; what the pipe cannot take within
    // 100 ms is dropped.
    void feed(const std::string& name, const std::vector<float>& samples);
    // Kills the daemon as a crash would, then starts it again on the same socket with none of
    // the modules the test loaded.
    void crashAndRestart();

  private:
    void startDaemon();
    std::string pactl(const std::vector<std::string>& arguments);
    std::string fifoPath(const std::string& name) const;

    std::string root_;
    std::string socketPath_;
    std::unique_ptr<ChildProcess> daemon_;
};

}  // namespace quelvo::peers
