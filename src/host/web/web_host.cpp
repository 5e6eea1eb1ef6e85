// SPDX-License-Identifier: GPL-2.0-or-later
// The page's host: presenting, the page's input queue, and waiting in real or virtual time.
#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/demo/demo_machine.h"
#include "host/game/page_play.h"
#include "host/headless/headless_host.h"
#include "host/key_input.h"
#include "host/media_control.h"
#include "host/screen_text_lines.h"
#include "host/screenshot.h"
#include "host/web/web_audio.h"
#include "host/web/web_key_map.h"
#include "host/window/window_host.h"
#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/dos/critical.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "pc/screen_text.h"
#include "pc/vga.h"

// clang-format off
// The page's side (web/page.js gives Module.page): the canvas, its queue of user actions and
// the status line.
EM_JS(void, page_show_frame, (const std::uint8_t* rgba, int width, int height), {
  if (Module.page) Module.page.showFrame(HEAPU8.subarray(rgba, rgba + width * height * 4));
});
// The next action of the user: returns its kind (0 when there is none): 1 a key press (its
// DOM name into key, out[0] Ctrl, out[1] Alt), 2 the next disk, 3 eject, 4 insert medium
// out[0], 5 a screenshot, 6 a dropped disk (its path into key) to add to A:'s list.
EM_JS(int, page_next_action, (int* out, char* key, int key_size), {
  var a = Module.page ? Module.page.nextAction() : null;
  if (!a) return 0;
  HEAP32[out >> 2] = a.ctrl ? 1 : (a.medium | 0);
  HEAP32[(out >> 2) + 1] = a.alt ? 1 : 0;
  stringToUTF8(a.key || "", key, key_size);
  return a.kind;
});
EM_JS(void, page_show_hint, (const char* text), {
  if (Module.page) Module.page.showHint(UTF8ToString(text));
});
EM_JS(void, page_waiting, (), {
  if (Module.page) Module.page.waiting();
});
EM_JS(void, page_show_status, (const char* text), {
  if (Module.page) Module.page.showStatus(UTF8ToString(text));
});
EM_JS(void, page_key_taken, (double machine_ms, int first_code), {
  if (Module.page) Module.page.keyTaken(machine_ms, first_code);
});
// The texts the screen shows, as lines of Big5 (see host/screen_text_lines.h).
EM_JS(void, page_show_text, (const char* big5, int length), {
  if (Module.page && Module.page.showText) Module.page.showText(HEAPU8.slice(big5, big5 + length));
});
EM_JS(void, page_offer_file, (const char* path), {
  if (Module.page) Module.page.offerFile(UTF8ToString(path));
});
// clang-format on

namespace host {

bool display_available() {
  return true;  // the page's canvas is always there
}

namespace {

constexpr int kW = pc::Vga::kWidth, kH = pc::Vga::kHeight;
constexpr double kYieldEveryMs = 30;  // a busy program still lets the page draw and hear keys
constexpr unsigned kIdleSliceMs = 5;

class WebHost final : public pc::Host {
 public:
  WebHost(bool virtual_time, std::unique_ptr<ScriptPlayer> script, std::string shots_dir)
      : shots_dir_(std::move(shots_dir)) {
    pc::keep_screen_texts(true);  // the page's screen reader reads them
    if (virtual_time)
      headless_ = std::make_unique<HeadlessHost>(std::move(script));
    else
      script_ = std::move(script);
    audio_ = std::make_unique<WebAudioSink>(!virtual_time);
    pc::audio().add_sink(audio_.get());
    show_status();
    present(true);
  }
  const ScriptPlayer* virtual_time_script() const {
    return headless_ ? headless_->script() : nullptr;
  }

  ~WebHost() override {
    pc::audio().remove_sink(audio_.get());
    present(true);
    pc::keep_screen_texts(false);
  }

  void wait_for_key() override {
    page_waiting();
    if (headless_) {
      maybe_yield();
      bool had_key = !pc::keyboard().empty();
      headless_->wait_for_key();
      note_key(had_key);
      return;
    }
    sync_time();
    while (pc::keyboard().empty()) idle_until(INT64_MAX);
    note_key(false);
  }

  void poll_keys() override {
    if (headless_) {
      maybe_yield();
      bool had_key = !pc::keyboard().empty();
      headless_->poll_keys();
      note_key(had_key);
      return;
    }
    sync_time();
    show_hint();
    take_actions();
    if (script_) script_->run_due(pc::clock().now());
    maybe_yield();
  }

  void wait_ms(unsigned ms) override {
    if (headless_) {
      maybe_yield();
      bool had_key = !pc::keyboard().empty();
      headless_->wait_ms(ms);
      note_key(had_key);
      return;
    }
    sync_time();
    pc::Micros target = pc::clock().now() + static_cast<pc::Micros>(ms) * 1000;
    while (pc::clock().now() < target) idle_until(target);
    pc::clock().advance_to(target);
  }

  void graphics_mode_changed(bool) override { present(true); }

  void catch_up() override {
    if (headless_) return;
    double now = emscripten_get_now();
    if (now - last_yield_ms_ < kYieldEveryMs) return;  // cheap: most calls stop here
    sync_time();
    maybe_yield();
  }

 private:
  pc::Micros real_now() const {
    return machine_start_ +
           static_cast<pc::Micros>((emscripten_get_now() - real_start_ms_) * 1000.0);
  }

  // Machine time follows real time; it never goes back and never runs ahead of limit.
  void sync_time(pc::Micros limit = INT64_MAX) {
    pc::Micros t = std::min(real_now(), limit);
    if (t > pc::clock().now()) pc::clock().advance_to(t);
  }

  void present(bool force) {
    const auto& v = pc::vga();
    if (!force && v.generation() == presented_generation_ &&
        v.graphics_mode() == presented_graphics_)
      return;
    presented_generation_ = v.generation();
    presented_graphics_ = v.graphics_mode();
    argb_.resize(kW * kH);
    rgba_.resize(kW * kH * 4);
    if (v.graphics_mode())
      v.to_argb(argb_.data());
    else
      std::fill(argb_.begin(), argb_.end(), 0xFF000000u);  // text mode: nothing of ours to show
    for (std::size_t i = 0; i < argb_.size(); ++i) {
      std::uint32_t p = argb_[i];
      rgba_[i * 4] = static_cast<std::uint8_t>(p >> 16);
      rgba_[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
      rgba_[i * 4 + 2] = static_cast<std::uint8_t>(p);
      rgba_[i * 4 + 3] = 0xFF;
    }
    page_show_frame(rgba_.data(), kW, kH);
    offer_text();
  }

  // What the screen says, for the page's screen reader region: sent when it changes.
  void offer_text() {
    std::string lines = screen_text_lines(pc::shown_texts());
    if (lines == offered_text_) return;
    offered_text_ = lines;
    page_show_text(lines.data(), static_cast<int>(lines.size()));
  }

  void show_status(const std::string& notice = {}) {
    std::string s = floppy_summary();
    if (!notice.empty()) s += (s.empty() ? "" : " - ") + notice;
    page_show_status(s.c_str());
  }

  void take_screenshot() {
    std::string path = shots_dir_ + "/quorvex-" + std::to_string(++shots_) + ".png";
    std::string err = write_screenshot(path, pc::vga());
    if (!err.empty()) {
      show_status("screenshot not written: " + err);
      return;
    }
    page_offer_file(path.c_str());
  }

  // The page's queue: keys, disk changes and screenshots, in the order the user made them.
  void take_actions() {
    int a[2];
    char key[1024];
    while (int kind = page_next_action(a, key, sizeof key)) {
      switch (kind) {
        case 1:
          enter_key_codes(dos_codes_for_dom_key(key, a[0] != 0, a[1] != 0));
          break;
        case 2:
          show_status(next_medium('A'));
          break;
        case 3:
          show_status(eject_medium('A'));
          break;
        case 4:
          show_status(insert_medium('A', a[0]));
          break;
        case 5:
          take_screenshot();
          break;
        case 6: {
          std::string err = pc::add_floppy('A', key);
          show_status(err.empty() ? std::string("inserted into A:") : err);
          break;
        }
        default:
          break;
      }
    }
  }

  // A key arrived for the program: the page keeps when, so its sound can be set against it.
  void note_key(bool had_key) {
    if (!had_key && !pc::keyboard().empty())
      page_key_taken(pc::clock().now_ms(), pc::keyboard().peek());
  }

  // Virtual time: draw and let the page breathe now and then; machine time is untouched.
  void maybe_yield() {
    double now = emscripten_get_now();
    if (now - last_yield_ms_ < kYieldEveryMs) return;
    present(false);
    emscripten_sleep(0);
    last_yield_ms_ = emscripten_get_now();
  }

  // While the program waits for a floppy, the page says how to give it one.
  void show_hint() {
    pc::DiskWait w = pc::disk_wait();
    if (w.drive == hint_drive_ && w.error_dialogue == hint_error_) return;
    hint_drive_ = w.drive;
    hint_error_ = w.error_dialogue;
    std::string text;
    if (w.drive >= 0)
      text = std::string(w.error_dialogue ? "No disk, or a disk error, in "
                                          : "Waiting for a disk in ") +
             static_cast<char>('A' + w.drive) + ":";
    page_show_hint(text.c_str());
  }

  // One slice of waiting: the page's actions, the script, the screen, then a short sleep.
  void idle_until(pc::Micros limit) {
    show_hint();
    take_actions();
    if (script_) script_->run_due(pc::clock().now());
    present(false);
    pc::Micros slice =
        idle_slice(script_.get(), pc::clock().now(), limit, real_now(), kIdleSliceMs * 1000);
    emscripten_sleep(static_cast<unsigned>((slice + 999) / 1000));
    last_yield_ms_ = emscripten_get_now();
    sync_time(limit);
  }

  std::unique_ptr<HeadlessHost> headless_;  // a run in virtual time
  std::unique_ptr<ScriptPlayer> script_;    // a script played in real time
  std::unique_ptr<WebAudioSink> audio_;
  std::string shots_dir_;
  int shots_ = 0;
  std::vector<std::uint32_t> argb_;
  std::vector<std::uint8_t> rgba_;
  double real_start_ms_ = emscripten_get_now();
  pc::Micros machine_start_ = pc::clock().now();
  double last_yield_ms_ = 0;
  int hint_drive_ = -1;
  bool hint_error_ = false;
  std::string offered_text_;
  std::uint64_t presented_generation_ = ~0ull;
  bool presented_graphics_ = false;
};

}  // namespace

std::unique_ptr<pc::Host> open_web_host(bool virtual_time, std::unique_ptr<ScriptPlayer> script,
                                        std::string shots_dir) {
  return std::make_unique<WebHost>(virtual_time, std::move(script), std::move(shots_dir));
}

const ScriptPlayer* web_virtual_time_script(const pc::Host& web_host) {
  auto* page = dynamic_cast<const WebHost*>(&web_host);
  return page ? page->virtual_time_script() : nullptr;
}

}  // namespace host

// The demo's run script with its snaps in screens, for the page's demo run (the page asks for
// it before the run and hands it back with --script).
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorvex_demo_script(const char* screens) {
  static std::string text;
  host::DemoLayout layout;
  layout.screens = screens;
  text = host::demo_script(layout);
  return text.c_str();
}

// The game on the page's C: (c_root in the program's file system) as its DOSBox gets it: the
// folder that is DOSBox's C: on the first line, a note on the second, what DOSBox prints when
// the game has ended on the third, then the configuration; or "!" and why there is nothing to
// play.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quorvex_play_config(const char* c_root) {
  static std::string text;
  host::game::PagePlay p = host::game::page_play(c_root);
  text = p.error.empty()
             ? p.c_folder + "\n" + p.note + "\n" + host::game::kGameEnded + "\n" + p.conf
             : "!" + p.error;
  return text.c_str();
}
