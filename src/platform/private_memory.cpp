#include "platform/private_memory.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace quillav {

bool KeepMemoryPrivate() noexcept {
    // the hard limit too: nothing in the process can raise it again
    const rlimit none{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    // also covers a core pattern that pipes to a collector, which ignores RLIMIT_CORE
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

}  // namespace quillav
