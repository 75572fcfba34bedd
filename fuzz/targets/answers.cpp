// The programs' answer reader on any answers file: the input's first byte chooses
// markovmean or broodpath (between them every kind of answer: reals, a single-precision
// exponent and time, integers, a law with and without p(1)) and the rest is the file
// handed to --answers. The kit ends a run with exit, so each input runs in a child
// process of its own, in a scratch folder, under a CPU-time and a file-size limit; the
// child's coverage does not reach the fuzzer, which mutates its corpus without it. A run
// is a fault when it dies by a signal that is not a limit's (a crash, a sanitizer's
// report) or ends with a status other than 0, 1 or 2.

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// libFuzzer takes a call of exit inside a target as a fault and ends with its own status;
// the programs' exit (linked with --wrap=exit) ends the child with the program's status.
extern "C" [[noreturn]] void __wrap_exit(int status)
{
    std::fflush(nullptr);
    _exit(status);
}

int markovmean_main(int argc, char** argv);
int broodpath_main(int argc, char** argv);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    char folder[] = "/tmp/fuzz-answers-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 0;
    pid_t child = fork();
    if (child == 0) {
        int file = memfd_create("answers", 0);
        if (file < 0 || write(file, data + 1, size - 1) != static_cast<ssize_t>(size - 1) || chdir(folder) != 0)
            _exit(3);
        rlimit cpu{1, 1}, bytes{1 << 20, 1 << 20};
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_FSIZE, &bytes);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::string path = "/proc/self/fd/" + std::to_string(file);
        bool brood = data[0] % 2 == 1;
        char* argv[] = {const_cast<char*>(brood ? "broodpath" : "markovmean"), const_cast<char*>("--answers"),
                        path.data(), nullptr};
        __wrap_exit(brood ? broodpath_main(3, argv) : markovmean_main(3, argv));
    }
    int status = 0;
    waitpid(child, &status, 0);
    std::filesystem::remove_all(folder);
    bool limit = WIFSIGNALED(status) && (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGXFSZ ||
                                          WTERMSIG(status) == SIGKILL);
    bool ended = WIFEXITED(status) && WEXITSTATUS(status) <= 2;
    if (!limit && !ended) {
        std::fprintf(stderr, "fuzz: the run ended with the wait status %d\n", status);
        std::abort();
    }
    return 0;
}
