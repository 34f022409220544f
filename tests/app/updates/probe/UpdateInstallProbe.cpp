// Installs an update archive the way the updater's relaunch does, in a process of its own that a
// test may end at any moment: unpack beside the tree, switch it in, start the new program.
//
//     quelvo_update_install_probe ARCHIVE INSTALL-ROOT PROGRAM-ARGUMENTS...

#include <cstdio>

#include "updates/InstallTree.hpp"
#include "updates/UpdateError.hpp"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ARCHIVE INSTALL-ROOT PROGRAM-ARGUMENTS...\n", argv[0]);
        return 2;
    }
    try {
        const quelvo::InstallTree tree(argv[2]);
        tree.unpack(argv[1]);
        tree.switchIn();
        quelvo::relaunchProcess(tree.executable(), {argv + 3, argv + argc});
    } catch (const quelvo::UpdateError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
