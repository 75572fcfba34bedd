#include "failure.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "progress.h"

namespace {

void (*failure_cleanup)() = nullptr;

} // namespace

void set_failure_cleanup(void (*cleanup)())
{
    failure_cleanup = cleanup;
}

void fail_with(int status, const char* format, std::va_list args)
{
    std::fflush(stdout);
    progress_clear();
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    if (failure_cleanup != nullptr)
        failure_cleanup();
    std::exit(status);
}

void fail(int status, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    fail_with(status, format, args);
}

void file_failed(const char* doing, const char* name, int error)
{
    fail(EXIT_FILE_FAILED, "cannot %s %s: %s", doing, name, std::strerror(error ? error : EIO));
}

void tell(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    progress_clear();
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
