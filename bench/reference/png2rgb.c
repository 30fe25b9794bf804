/* The plain libpng baseline for the PNG loading comparison (bench/png-compare.sh): decodes
 * a PNG to 8-bit RGB rows and writes them to a file, one row at a time, doing nothing else.
 * Usage: png2rgb IN.png OUT.rgb */
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

static int decode(FILE* in, FILE* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    png_infop info = png ? png_create_info_struct(png) : NULL;
    png_bytep volatile row = NULL; /* set after setjmp, freed after a longjmp */
    if (info == NULL || setjmp(png_jmpbuf(png))) {
        free(row);
        png_destroy_read_struct(&png, &info, NULL);
        return 0;
    }
    png_init_io(png, in);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_gray_to_rgb(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    if (passes != 1) png_error(png, "interlaced files are not part of the comparison");
    row = malloc(rowBytes);
    if (row == NULL) png_error(png, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, NULL);
        if (fwrite(row, 1, rowBytes, out) != rowBytes) png_error(png, "cannot write the output");
    }
    png_read_end(png, NULL);
    free(row);
    png_destroy_read_struct(&png, &info, NULL);
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: png2rgb IN.png OUT.rgb\n");
        return 2;
    }
    FILE* in = fopen(argv[1], "rb");
    FILE* out = fopen(argv[2], "wb");
    if (in == NULL || out == NULL) {
        fprintf(stderr, "png2rgb: cannot open %s\n", in == NULL ? argv[1] : argv[2]);
        return 1;
    }
    const int ok = decode(in, out);
    fclose(in);
    if (fclose(out) != 0 || !ok) {
        fprintf(stderr, "png2rgb: cannot convert %s\n", argv[1]);
        return 1;
    }
    return 0;
}
