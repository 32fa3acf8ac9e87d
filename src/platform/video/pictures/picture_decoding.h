// What the decoding of pictures (picture_decoding.cpp: decoding down, PNG, JPEG) shares with the
// loading of pixmaps (pixmap.cpp), and nothing else includes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/common/steady_time.h"
#include "platform/video/pictures/pixmap.h"

namespace picture_decoding {

// An ARGB word from its four channels.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b);

// ---- What a large picture becomes (pixmap.cpp) -----------------------------------------------

// The place a picture is shown in: a large picture is decoded to cover it.
struct Place {
  uint32_t width = kScreenPlaceWidth;
  uint32_t height = kScreenPlaceHeight;
};

// Whether a picture of w x h is decoded as it is, not down to its place.
bool KeptAsItIs(uint32_t w, uint32_t h);

// What is shown of a picture in a place: its middle, of the place's shape, and the size that is
// decoded to: the place's, or the middle's own where that is smaller (enlarged to the place after).
struct Framing {
  uint32_t x0 = 0, y0 = 0, w = 1, h = 1;  // the middle, in the picture's pixels
  uint32_t outW = 1, outH = 1;
};

Framing FramingFor(uint32_t w, uint32_t h, Place place);

// What a decoder found out about a picture it gave none of.
enum Refusal { kNotRefused, kTooManyPixels, kTooThin };
struct DecodeNote {
  Refusal refusal = kNotRefused;
  uint32_t width = 0, height = 0;  // as the header claims
  bool tooLarge = false;           // the decoder's memory would not do
};

// Whether a picture of w x h is refused from its header.
Refusal RefusalFor(uint32_t w, uint32_t h, Place place);

// ---- Answering while a picture decodes (pixmap.cpp) ------------------------------------------

// Called for each row decoded: the heartbeat once its time has come since *last.
void Pulse(int64_t* last);

// ---- The decoders (picture_decoding.cpp) ------------------------------------------------------

// The eight bytes every PNG file starts with.
extern const uint8_t kPngSignature[8];

// A PNG or a JPEG from `file` (at its start), decoded as it is or down to `place`; null when it
// is refused or cannot be decoded, with what was found out in *note. `head` holds the PNG's first
// `headSize` bytes.
PixmapPtr DecodePng(std::FILE* file, const uint8_t* head, size_t headSize, Place place,
                    DecodeNote* note);
PixmapPtr DecodeJpeg(std::FILE* file, Place place, DecodeNote* note);

}  // namespace picture_decoding
