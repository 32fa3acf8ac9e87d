// Cutting textured triangles too big for the renderer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/video/drawing/drawing_internal.h"

namespace {

// A bad index among the triangles, after one too big for the renderer: nothing is cut, and no
// vertex past the given ones is read; the renderer then refuses the call, as it refuses any bad
// index.
TEST(TriangleCutting, ABadIndexAfterATriangleTooBigLeavesThemAllUncut) {
  const SDL_Color white{255, 255, 255, 255};
  std::vector<SDL_Vertex> verts = {{{-4.0e6f, -4.0e6f}, white, {0.0f, 0.0f}},
                                   {{4.0e6f, -4.0e6f}, white, {1.0f, 0.0f}},
                                   {{0.0f, 4.0e6f}, white, {0.0f, 1.0f}}};
  ASSERT_FALSE(gfx::FitsTheRenderer(verts[0], verts[1], verts[2], 64, 64));
  const std::vector<int> given = {0, 1, 2, 0, 1, 7};
  std::vector<int> indices = given;
  gfx::ClipToView(verts, indices, 64, 64);
  EXPECT_EQ(indices, given);
  EXPECT_EQ(verts.size(), 3u);
}

}  // namespace
