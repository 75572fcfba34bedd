// The words of the error numbers as the native programs say them. The C library of the
// WebAssembly build words some of them otherwise ("I/O error" for "Input/output error"),
// and a program's message names a file that cannot be written with these words. Every
// program of the browser edition is linked with --wrap=strerror, so that its messages
// are the native ones; numbers not listed keep the library's own words, the same there.

#include <cerrno>
#include <cstring>

namespace {

struct ErrorText {
    int number;
    const char* text;
};

constexpr ErrorText NATIVE_TEXTS[] = {
    {EIO, "Input/output error"},
    {ECHILD, "No child processes"},
    {ENOMEM, "Cannot allocate memory"},
    {EBUSY, "Device or resource busy"},
    {EXDEV, "Invalid cross-device link"},
    {EMFILE, "Too many open files"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ESPIPE, "Illegal seek"},
    {EDOM, "Numerical argument out of domain"},
    {ERANGE, "Numerical result out of range"},
    {EDEADLK, "Resource deadlock avoided"},
    {ENAMETOOLONG, "File name too long"},
    {ELOOP, "Too many levels of symbolic links"},
    {ETIME, "Timer expired"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {ENOTSOCK, "Socket operation on non-socket"},
    {EMSGSIZE, "Message too long"},
    {EOPNOTSUPP, "Operation not supported"},
    {EADDRINUSE, "Address already in use"},
    {EADDRNOTAVAIL, "Cannot assign requested address"},
    {ENETUNREACH, "Network is unreachable"},
    {ENETRESET, "Network dropped connection on reset"},
    {ECONNABORTED, "Software caused connection abort"},
    {EISCONN, "Transport endpoint is already connected"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ETIMEDOUT, "Connection timed out"},
    {EHOSTUNREACH, "No route to host"},
    {EINPROGRESS, "Operation now in progress"},
    {EDQUOT, "Disk quota exceeded"},
    {EOWNERDEAD, "Owner died"},
};

} // namespace

extern "C" char* __real_strerror(int number);

extern "C" char* __wrap_strerror(int number)
{
    for (const ErrorText& entry : NATIVE_TEXTS)
        if (entry.number == number)
            return const_cast<char*>(entry.text);
    return __real_strerror(number);
}
