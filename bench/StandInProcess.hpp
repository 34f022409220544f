#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "peers/HttpsStandIn.hpp"

namespace quelvo::bench {

// The HTTPS stand-in in a child process, so that this process's CPU is the client's alone. Its
// origin and CA file come back through a pipe, and it runs until the parent closes the other one.
class StandInProcess {
  public:
    using Routes = std::function<void(peers::HttpsStandIn&)>;

    explicit StandInProcess(const Routes& routes) {
        int ready[2];
        int stop[2];
        if (::pipe(ready) != 0 || ::pipe(stop) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            // Only the parent may hold the write end, so that its close ends the child.
            ::close(ready[0]);
            ::close(stop[1]);
            serve(routes, ready[1], stop[0]);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        stop_ = stop[1];
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
        ::close(ready[0]);
        const auto line = text.find('\n');
        if (line == std::string::npos) throw std::runtime_error("stand-in did not start");
        origin_ = text.substr(0, line);
        caFile_ = text.substr(line + 1);
    }
    ~StandInProcess() {
        ::close(stop_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    const std::string& origin() const { return origin_; }
    const std::string& caFile() const { return caFile_; }

  private:
    [[noreturn]] static void serve(const Routes& routes, int ready, int stop) {
        {
            peers::HttpsStandIn standIn;
            routes(standIn);
            const std::string text = standIn.origin() + "\n" + standIn.caCertificatePath();
            if (::write(ready, text.data(), text.size()) < 0) std::_Exit(1);
            ::close(ready);
            char byte;
            while (::read(stop, &byte, 1) > 0) {
            }
        }
        std::_Exit(0);
    }

    pid_t pid_ = -1;
    int stop_ = -1;
    std::string origin_;
    std::string caFile_;
};

}  // namespace quelvo::bench
