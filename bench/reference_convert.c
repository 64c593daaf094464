/* The floor for converting many small pictures: for each file named, read it
   whole and write as many bytes as its .baf would hold (one per pixel of a
   24-bit bitmap) under a temporary name, renamed into place, as tintwell-cli
   does. No palette, no checks. Built and run by bench/batch_bench.sh. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
    static unsigned char data[1 << 20];
    for (int i = 1; i < argc; ++i) {
        int in = open(argv[i], O_RDONLY);
        if (in < 0) return perror(argv[i]), 1;
        ssize_t got = read(in, data, sizeof data);
        close(in);
        if (got < 54) return fprintf(stderr, "%s: too short\n", argv[i]), 1;
        size_t pixels = (size_t)(got - 54) / 3;
        char final[4096], temporary[4200];
        snprintf(final, sizeof final, "%s.baf", argv[i]);
        snprintf(temporary, sizeof temporary, "%s.unfinished-%d", final, (int)getpid());
        int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (out < 0 || write(out, data + 54, pixels) != (ssize_t)pixels || close(out) != 0 ||
            rename(temporary, final) != 0)
            return perror(temporary), 1;
    }
    return 0;
}
