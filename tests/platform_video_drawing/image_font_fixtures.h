// What the image font tests share: the TrueType font they measure and draw, and a glyph that
// fills its whole box.
#pragma once
#include <string>

#include "platform/common/text.h"

namespace {

const std::string kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const String kBlock = u"\u2588";  // a full block: solid from the ascender down to the descender

}  // namespace
