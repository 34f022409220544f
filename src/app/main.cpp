#include "packaging/SelfCheckLaunch.hpp"
#include "shell/ZorvantaQuelvoApp.hpp"

int main(int argc, char** argv) {
    if (const auto status = quelvo::SelfCheckLaunch::run(argc, argv)) return *status;
    auto application = quelvo::ZorvantaQuelvoApp::create(quelvo::InfoDictionary::installed());
    return application->run(argc, argv);
}
