// SPDX-License-Identifier: GPL-2.0-or-later
// SDL2, opened when the window opens: a headless run never maps it nor the display and
// sound libraries beneath it. The window's code calls SDL through sdl().
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace host {

// Every SDL call of the window and its audio, named without the SDL_ prefix.
// clang-format off
#define QUORVEX_SDL_CALLS(X) \
  X(InitSubSystem) \
  X(QuitSubSystem) \
  X(Quit) \
  X(GetError) \
  X(SetHint) \
  X(free) \
  X(GetCurrentVideoDriver) \
  X(GetDisplayUsableBounds) \
  X(CreateWindow) \
  X(DestroyWindow) \
  X(SetWindowTitle) \
  X(GetWindowTitle) \
  X(GetWindowFlags) \
  X(SetWindowFullscreen) \
  X(SetWindowMinimumSize) \
  X(GetWindowSize) \
  X(SetWindowSize) \
  X(CreateRenderer) \
  X(DestroyRenderer) \
  X(RenderSetLogicalSize) \
  X(RenderSetIntegerScale) \
  X(GetRendererOutputSize) \
  X(CreateTexture) \
  X(DestroyTexture) \
  X(UpdateTexture) \
  X(SetRenderDrawColor) \
  X(SetRenderDrawBlendMode) \
  X(RenderClear) \
  X(RenderCopy) \
  X(SetRenderTarget) \
  X(SetTextureScaleMode) \
  X(RenderFillRect) \
  X(RenderFillRects) \
  X(RenderPresent) \
  X(RenderReadPixels) \
  X(PollEvent) \
  X(WaitEventTimeout) \
  X(GetModState) \
  X(StartTextInput) \
  X(ShowSimpleMessageBox) \
  X(OpenAudioDevice) \
  X(CloseAudioDevice) \
  X(PauseAudioDevice) \
  X(QueueAudio) \
  X(GetQueuedAudioSize)
// clang-format on

struct SdlCalls {
#define QUORVEX_SDL_POINTER(name) decltype(&SDL_##name) name = nullptr;
  QUORVEX_SDL_CALLS(QUORVEX_SDL_POINTER)
#undef QUORVEX_SDL_POINTER
};

// Opens SDL2 (once); false and a one-line reason naming the Debian package when it cannot.
bool load_sdl(std::string* error);
// The calls, once load_sdl() has succeeded.
const SdlCalls& sdl();

}  // namespace host
