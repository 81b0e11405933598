// peer-run [NAME=VALUE…] PROGRAM [ARGUMENT…]: runs the program with the
// variables set, its standard input and output on /dev/null, and prints
// "peak_kb=<its peak resident kilobytes> seconds=<wall time> status=<exit code>".
// A forked process keeps its parent's resident high-water mark through exec,
// so a large benchmark that forks its peer directly reports its own peak as
// the peer's; this small process in between gives the peer a clean count.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char** argv) {
  int first = 1;
  for (; first < argc && std::strchr(argv[first], '=') && argv[first][0] != '/'; first++) {
    char* equals = std::strchr(argv[first], '=');
    *equals = '\0';
    setenv(argv[first], equals + 1, 1);
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: peer-run [NAME=VALUE...] PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  timespec start{}, end{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    execv(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return 2;
  clock_gettime(CLOCK_MONOTONIC, &end);
  const double seconds = double(end.tv_sec - start.tv_sec) + double(end.tv_nsec - start.tv_nsec) / 1e9;
  std::printf("peak_kb=%ld seconds=%.6f status=%d\n", usage.ru_maxrss, seconds,
              WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  return 0;
}
