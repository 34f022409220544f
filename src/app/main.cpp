#include "shell/ZorvantaQuelvoApp.hpp"

int main(int argc, char** argv) {
    auto application = quelvo::ZorvantaQuelvoApp::create(quelvo::InfoDictionary::installed());
    return application->run(argc, argv);
}
