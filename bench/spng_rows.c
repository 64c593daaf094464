/* The floor for reading a PNG: libspng decoding the file row by row into
   8-bit RGB, as tintwell-cli's reader asks of it. Built and run by
   bench/batch_bench.sh. */
#include <spng.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    if (argc != 2) return fprintf(stderr, "usage: spng_rows PICTURE.png\n"), 2;
    FILE* file = fopen(argv[1], "rb");
    if (!file) return perror(argv[1]), 1;
    spng_ctx* ctx = spng_ctx_new(0);
    struct spng_ihdr header;
    size_t size = 0;
    int error = spng_set_png_file(ctx, file);
    if (!error) error = spng_get_ihdr(ctx, &header);
    if (!error) error = spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
    if (!error) error = spng_decode_image(ctx, NULL, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE);
    unsigned char* row = malloc(size / header.height);
    unsigned long sum = 0;
    while (!error) {
        error = spng_decode_row(ctx, row, size / header.height);
        sum += row[0];
    }
    if (error != SPNG_EOI) return fprintf(stderr, "%s: %s\n", argv[1], spng_strerror(error)), 1;
    printf("%lu\n", sum);
    spng_ctx_free(ctx);
    fclose(file);
    free(row);
    return 0;
}
