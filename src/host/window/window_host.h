// SPDX-License-Identifier: GPL-2.0-or-later
// The window front end: the screen in an SDL window scaled by whole factors, keys from the
// keyboard (and a run script, in real time), sound through the audio device.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/script_player.h"
#include "pc/machine.h"

namespace host {

struct WindowSettings {
  int scale = 0;               // whole factor of the first window size; 0: the largest that fits
  bool audio = true;           // open the audio device
  std::string screenshot_dir;  // where F12 writes
  bool captions = false;       // the captions' strip under the picture (F1 toggles it)
  std::unique_ptr<ScriptPlayer> script;
};

class WindowHost final : public pc::Host {
 public:
  // Opens the window; nullptr and a one-line error when it cannot.
  static std::unique_ptr<WindowHost> open(WindowSettings settings, std::string& error);
  ~WindowHost() override;
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void wait_for_key() override;
  void poll_keys() override;
  void wait_ms(unsigned ms) override;
  void graphics_mode_changed(bool graphics) override;
  void catch_up() override;

  // Draws the screen into the window now.
  void present();
  // How many frames the window has drawn, and how many rows of the screen it sent for them.
  struct Presented {
    std::uint64_t frames = 0, rows = 0;
  };
  Presented presented() const;
  // The window's title as it is now.
  std::string title() const;
  // The caption lines the strip shows now (none while the strip is off).
  std::vector<std::string> captions() const;
  // The window's rendered pixels as 0xAARRGGBB, row by row (at scale 1: the 640x480 screen).
  bool read_back(std::vector<std::uint32_t>& argb, int& width, int& height);

  class Impl;

 private:
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// True when an X11 or Wayland display is there to open a window on.
bool display_available();

// Empty when the window can open (a display is named and can be reached; SDL's video is
// then left started for it), else the one line that says why not.
std::string display_problem();

}  // namespace host
