/*
 * Writes PNG and JPEG files into byte vectors with libpng and libjpeg, one row at a time from the
 * caller's `paint` callback, so only one row is held at once. Png hands libpng a write callback
 * that appends to `out`; a libpng error jumps back to its setjmp, which frees the structures and
 * throws. Jpeg writes through libjpeg's memory destination, then copies that buffer into a vector
 * and frees it.
 */
#include "support/picture_bytes.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
// libjpeg needs FILE and size_t declared first.
#include <jpeglib.h>

namespace picture_bytes {

Bytes Png(uint32_t w, uint32_t h, const PngKind& kind, const RowBytes& paint) {
  // Made before libpng may jump back here, past their ends.
  std::vector<png_color> colours;
  // Only whole RGB triples are taken: a 7-byte palette gives two colours and drops its last byte.
  for (size_t i = 0; i + 2 < kind.palette.size(); i += 3)
    colours.push_back({kind.palette[i], kind.palette[i + 1], kind.palette[i + 2]});
  Bytes alpha = kind.paletteAlpha;
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng could not write the picture");
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_compression_level(png, kind.compression);
  png_set_IHDR(png, info, w, h, kind.bitDepth, kind.colourType,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!alpha.empty()) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
  png_write_info(png, info);
  // With Adam7, png_set_interlace_handling returns 7 passes (1 otherwise); every pass paints all h
  // rows again, and libpng picks out that pass's pixels.
  Bytes row(png_get_rowbytes(png, info));
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < h; ++y) {
      paint(y, row);
      png_write_row(png, row.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes Jpeg(uint32_t w, uint32_t h, const JpegKind& kind, const RowBytes& paint) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = kind.components;
  cinfo.in_color_space = static_cast<J_COLOR_SPACE>(kind.given);
  // jpeg_set_defaults reads in_color_space, so that must be set first; jpeg_set_colorspace then
  // overrides the stored colour space it chose.
  jpeg_set_defaults(&cinfo);
  jpeg_set_colorspace(&cinfo, static_cast<J_COLOR_SPACE>(kind.stored));
  cinfo.write_Adobe_marker = kind.adobe ? TRUE : FALSE;
  jpeg_set_quality(&cinfo, kind.quality, TRUE);
  // A progressive file always gets its own optimized Huffman tables.
  if (kind.optimize || kind.progressive) cinfo.optimize_coding = TRUE;
  if (kind.progressive) jpeg_simple_progression(&cinfo);
  if (kind.restarts) cinfo.restart_in_rows = 1;
  jpeg_start_compress(&cinfo, TRUE);
  Bytes row(static_cast<size_t>(w) * static_cast<size_t>(kind.components));
  while (cinfo.next_scanline < cinfo.image_height) {
    paint(cinfo.next_scanline, row);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  // libjpeg allocated `buffer` with malloc, so it is copied out before std::free releases it.
  Bytes bytes(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return bytes;
}

}  // namespace picture_bytes
