// Opens a serial device through the controller clock input, as a second app would, and prints
// the first status the input reports after its open attempt. Run it as another user: root
// ignores a terminal's exclusive mode.
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "clock/ControllerClockInput.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER DEVICE\n", argv[0]);
        return 2;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::string status;
    quelvo::SerialDeviceListing devices;
    devices.folder = argv[1];
    quelvo::ControllerClockInput input(
        false,
        [&](const quelvo::ControllerClockUpdate& update) {
            const std::lock_guard hold(lock);
            if (status.empty() && update.status != "Waiting for controller") {
                status = update.status;
                changed.notify_all();
            }
        },
        devices);
    input.select(argv[2], quelvo::Uuid::random());
    std::unique_lock hold(lock);
    changed.wait(hold, [&] { return !status.empty(); });
    std::printf("%s\n", status.c_str());
    return 0;
}
