/* The reference for the PNG benchmark: the least a program can do with an
 * indexed PNG, decode it with libpng into one buffer in memory, one byte per
 * pixel, and touch the result so that nothing is optimised away.
 *
 * Usage: png_decode IN.png     prints the sum of all indices
 */
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

static unsigned char* pixels;
static png_bytep* rows;

static int decode(png_structp png, png_infop info, FILE* file,
                  png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, file);
  png_read_info(png, info);
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels = malloc(rowBytes * *height);
  rows = malloc(sizeof *rows * *height);
  if (pixels == NULL || rows == NULL) return 1;
  for (png_uint_32 y = 0; y < *height; ++y) rows[y] = pixels + rowBytes * y;
  png_read_image(png, rows);
  png_read_end(png, NULL);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: png_decode IN.png\n", stderr);
    return 1;
  }
  FILE* file = fopen(argv[1], "rb");
  if (file == NULL) return 1;
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png_create_info_struct(png);
  png_uint_32 width = 0, height = 0;
  if (decode(png, info, file, &width, &height) != 0) return 1;
  unsigned long long sum = 0;
  for (size_t i = 0; i < (size_t)width * height; ++i) sum += pixels[i];
  printf("%llu\n", sum);
  png_destroy_read_struct(&png, &info, NULL);
  fclose(file);
  return 0;
}
