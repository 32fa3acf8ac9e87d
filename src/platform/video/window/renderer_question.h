// The question the game asks before it picks its renderer on X11: does OpenGL here draw on the
// processor (Mesa's llvmpipe)? SDL calls that renderer accelerated, yet SDL's software renderer
// draws every scene for a quarter of its processor time. The question is asked of a helper
// program of the game's own (mirethorn-renderer-question, beside the executable), so that Mesa's
// libraries never load into the game and the helper holds none of the game's descriptors. It
// never holds the start for long: a machine without any graphics device is not asked at all, and
// a question without an answer within a short bound, or one a signal interrupts, is given up.
#pragma once
#include <string>

namespace platform_internal {

// The helper program's file name, in the game's folder.
constexpr const char* kRendererQuestionHelper = "mirethorn-renderer-question";

enum class RendererAnswer {
  kOnTheProcessor,  // Mesa said its OpenGL draws on the processor
  kOnADevice,       // OpenGL is a graphics device's (or the driver did not tell)
  kNoDevice,        // the machine has no graphics device: nothing was asked
  kNoAnswer,        // the helper gave no answer within the bound, or could not be started
  kEnding,          // a signal asked the program to end meanwhile: the question was given up
};

// True where the folder `devices` (the machine's /dev) holds a node of a graphics device: a DRM
// node (dri/card*, dri/renderD*), NVIDIA's, WSL's GPU (dxg), or an embedded GPU's (Mali, Adreno,
// Vivante, PowerVR). Only those let OpenGL draw anywhere but on the processor.
bool GraphicsDeviceHere(const std::string& devices);

// Asks the helper `helper` about the X display `display` ("": not on X11, nothing to ask), where
// `devices` holds a graphics device; `renderer` gets the renderer's name where one is told. The helper is ended (with all
// it started) once it has had kAskMs of its own time without answering, or kAskMostMs in all.
RendererAnswer AskRenderer(const std::string& display, const std::string& helper,
                           const std::string& devices, std::string& renderer);

}  // namespace platform_internal
