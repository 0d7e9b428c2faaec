// Holds a write lock on each file named for the given seconds, as the
// package manager does on its lock files while it works. Prints "held"
// once it has them all.
//   mirvo_test_hold_lock SECONDS FILE...

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: mirvo_test_hold_lock SECONDS FILE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const int fd = open(argv[i], O_RDWR | O_CREAT | O_CLOEXEC, 0640);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_SETLK, &lock) != 0) {
            std::fprintf(stderr, "could not lock %s: %s\n", argv[i], std::strerror(errno));
            return 1;
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    sleep(static_cast<unsigned>(std::atoi(argv[1])));
    return 0;
}
