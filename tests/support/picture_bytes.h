// PNG and JPEG files written in memory by libpng and libjpeg, row by row, for the tests and the
// picture fuzzer's seeds: only the libraries, no part of the game.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace picture_bytes {

using Bytes = std::vector<uint8_t>;
// Fills `row` with the bytes of row y as the file holds them (before filtering, for a PNG).
using RowBytes = std::function<void(uint32_t y, Bytes& row)>;

struct PngKind {
  int colourType = 0;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;  // Adam7
  int compression = 1;      // zlib's level
  std::vector<uint8_t> palette = {};       // RGB triples, for a palette picture
  std::vector<uint8_t> paletteAlpha = {};  // the tRNS entries of the palette's first colours
};

// A PNG of w x h, written a row at a time, so that a camera-sized one costs one row.
Bytes Png(uint32_t w, uint32_t h, const PngKind& kind, const RowBytes& paint);

struct JpegKind {
  int components = 3;  // bytes a pixel in the rows painted
  int given = 0;       // J_COLOR_SPACE of the rows painted
  int stored = 0;      // J_COLOR_SPACE of the file
  bool adobe = false;        // Adobe's marker
  int quality = 90;
  bool optimize = false;     // Huffman tables of its own (always for a progressive one)
  bool progressive = false;  // tables of its own between its scans
  bool restarts = false;     // a restart marker every row of blocks
};

// A JPEG of w x h, its rows of w x components bytes made by `paint`.
Bytes Jpeg(uint32_t w, uint32_t h, const JpegKind& kind, const RowBytes& paint);

}  // namespace picture_bytes
