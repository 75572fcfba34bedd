#include "files.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>

#include "failure.h"

namespace {

constexpr const char* REPORT_NAME = "datax.dat";

DataFile open_named(const char* name)
{
#ifdef SIGXFSZ
    // A write past the file-size limit must fail with an error we can report, not kill the run.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    std::FILE* stream = std::fopen(name, "w");
    if (stream == nullptr)
        file_failed("create", name, errno);
    return DataFile{stream, name};
}

void write_args(DataFile& file, const char* format, std::va_list args)
{
    errno = 0;
    if (std::vfprintf(file.stream, format, args) < 0)
        file_failed("write", file.name, errno);
}

} // namespace

DataFile open_file(const char* name)
{
    return open_named(name);
}

void write_to(DataFile& file, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    write_args(file, format, args);
    va_end(args);
}

void close_file(DataFile& file)
{
    errno = 0;
    bool failed = std::ferror(file.stream) != 0;
    if (std::fflush(file.stream) != 0)
        failed = true;
    int error = errno;
    if (std::fclose(file.stream) != 0) {
        failed = true;
        if (error == 0)
            error = errno;
    }
    file.stream = nullptr;
    if (failed)
        file_failed("write", file.name, error);
}

DataFile open_report(const char* title)
{
    DataFile report = open_named(REPORT_NAME);
    write_to(report, "%s", title);
    return report;
}

void path_first_line(DataFile& path, std::int32_t size)
{
    write_to(path, "%5.3f\t %10d\n", 0.0, size);
}

void path_jump_lines(DataFile& path, const char* format, double time, std::int32_t before,
                     std::int32_t after)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    write_to(path, format, time, before);
    write_to(path, format, time, after);
#pragma GCC diagnostic pop
}

void path_jump_lines(DataFile& path, const char* format, double time, double before, double after)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    write_to(path, format, time, before);
    write_to(path, format, time, after);
#pragma GCC diagnostic pop
}

int end_run()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        file_failed("write", "standard output", errno);
    return 0;
}
