/*
 * Names threads through pthread, cutting each label first because Linux refuses a name longer than
 * 15 bytes rather than shortening it.
 */
#include "platform/ThreadName.hpp"

#include <pthread.h>

namespace quelvo::ThreadName {

std::string of(const std::string& label) {
    return label.substr(0, 15);
}

void setForThisThread(const std::string& label) {
    pthread_setname_np(pthread_self(), of(label).c_str());
}

std::string ofThisThread() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

}  // namespace quelvo::ThreadName
