/*
 * Starts the timing marks, gives a self-check the chance to take over the launch, then finds the
 * resources and runs the application. Missing resources end the process with status 1 before the
 * application is created.
 */
#include <cstdio>

#include "packaging/ResourceFolder.hpp"
#include "packaging/SelfCheckLaunch.hpp"
#include "platform/InfoDictionary.hpp"
#include "views/components/TimingLog.hpp"
#include "views/shell/ZorvantaQuelvoApp.hpp"

int main(int argc, char** argv) {
    quelvo::TimingLog::mark("main");
    quelvo::TimingLog::watchMainLoop();
    // A self-check returns its own status here, ahead of the resource lookup, so that lookup
    // cannot fail it.
    if (const auto status = quelvo::SelfCheckLaunch::run(argv)) return *status;
    // Checked once here, so that a damaged installation never stops a broadcast later.
    const auto resources = quelvo::ResourceFolder::find();
    if (!resources) {
        std::fprintf(stderr, "%s\n", quelvo::ResourceFolder::missingMessage);
        return 1;
    }
    auto application = quelvo::ZorvantaQuelvoApp::create(quelvo::InfoDictionary::installed());
    application->useResources(*resources);
    application->useArguments({argv, argv + argc});
    return application->run(argc, argv);
}
