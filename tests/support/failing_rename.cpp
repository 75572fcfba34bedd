// Loaded into a program the tests run (LD_PRELOAD): the first rename onto a file named
// as FAIL_RENAME_ONTO fails with an input/output error, as a full or failing disk would
// fail it; every other rename, a later one onto that name included, is the system's.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const Rename system_rename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    static bool failed = false;
    const char* failing = std::getenv("FAIL_RENAME_ONTO");
    const char* slash = std::strrchr(to, '/');
    const char* name = slash == nullptr ? to : slash + 1;
    if (!failed && failing != nullptr && std::strcmp(name, failing) == 0) {
        failed = true;
        errno = EIO;
        return -1;
    }
    return system_rename(from, to);
}
