// The rules process of local scoring: the store talks to it over standard input, which is one
// end of a socket pair.
#include <unistd.h>

#include "scoring/LocalRulesProcess.hpp"

int main() {
    return quelvo::LocalRulesProcess::serve(STDIN_FILENO);
}
