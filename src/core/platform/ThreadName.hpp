#pragma once

#include <string>

namespace quelvo {

// A thread takes its creator's name until it names itself, so a thread that waits on the disk
// would pass for the one that made it (the media queue's, say) in a profiler or a stack dump.
namespace ThreadName {

// `label` cut to the 15 characters Linux keeps.
std::string of(const std::string& label);
// Names the calling thread after `label`.
void setForThisThread(const std::string& label);
// The calling thread's name.
std::string ofThisThread();

}  // namespace ThreadName

}  // namespace quelvo
