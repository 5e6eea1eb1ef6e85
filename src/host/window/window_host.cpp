// SPDX-License-Identifier: GPL-2.0-or-later
// The SDL window: presentation, keys, real-time waiting and the window's own hotkeys.
#include "host/window/window_host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/about.h"
#include "host/floppy_media.h"
#include "host/key_input.h"
#include "host/media_control.h"
#include "host/screenshot.h"
#include "host/stop_signals.h"
#include "host/unfinished_install.h"
#include "host/volume_keys.h"
#include "host/window/captions.h"
#include "host/window/disk_hint.h"
#include "host/window/key_map.h"
#include "host/window/picture_fit.h"
#include "host/window/sdl_audio.h"
#include "host/window/sdl_library.h"
#include "host/window/text_box.h"
#include "host/window/wayland_quiet.h"
#include "host/window/window_title.h"
#include "messages/messages.h"
#include "pc/audio.h"
#include "pc/clock.h"
#include "pc/drives.h"
#include "pc/keyboard.h"
#include "pc/screen_text.h"
#include "pc/vga.h"

namespace host {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kW = pc::Vga::kWidth, kH = pc::Vga::kHeight;
constexpr pc::Micros kPumpEvery = 20000;     // while the program is busy: keys and window events
constexpr pc::Micros kPresentEvery = 16000;  // at most about 60 frames a second
constexpr pc::Micros kNoticeFor = 4000000;   // how long the title shows a notice
constexpr Uint32 kIdleSliceMs = 5;
constexpr int kMaxCanvasScale = 8;  // 5120 x 3840: beyond that the smoothing does the rest
constexpr int kCaptionLines = 7;
constexpr int kStripHeight = text_box_height(kCaptionLines);  // 138 picture pixels

// The caption lines as the strip shows them: wrapped at words, a wrapped line's rest
// indented, and what does not fit left out with "..." at the end.
std::vector<std::string> strip_lines(const std::vector<std::string>& captions) {
  std::vector<std::string> out;
  for (const auto& c : captions) {
    auto wrapped = wrap_words(c, kTextColumns - 2);
    for (std::size_t i = 0; i < wrapped.size(); ++i)
      out.push_back(i ? "  " + wrapped[i] : wrapped[i]);
  }
  if (out.size() > static_cast<std::size_t>(kCaptionLines)) {
    out.resize(kCaptionLines);
    std::string& last = out.back();
    if (last.size() > kTextColumns - 3) last.resize(kTextColumns - 3);
    last += "...";
  }
  return out;
}

}  // namespace

bool display_available() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

class WindowHost::Impl {
 public:
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  SDL_Texture* canvas = nullptr;  // the picture at a whole factor, smoothed down from there
  int canvas_scale = 0;
  SDL_Texture* strip = nullptr;  // the captions at the picture's whole factor
  int strip_scale = 0;
  std::vector<std::string> strip_holds;  // the lines the strip texture was drawn with
  bool strip_filled = false;
  bool captions = false;
  std::vector<std::string> caption;  // the strip's lines, as last drawn
  std::unique_ptr<SdlAudioSink> sound;
  std::unique_ptr<ScriptPlayer> script;
  std::string screenshot_dir;
  std::vector<std::uint32_t> shown = std::vector<std::uint32_t>(kW * kH);  // what the texture holds
  std::vector<std::uint32_t> converted = std::vector<std::uint32_t>(kW * kH);
  bool texture_filled = false;
  std::uint64_t presents = 0, rows_uploaded = 0;

  SteadyClock::time_point real_start = SteadyClock::now();
  pc::Micros machine_start = pc::clock().now();
  pc::Micros last_pump = 0, last_present = 0;
  std::uint64_t presented_generation = ~0ull;
  bool presented_graphics = false;
  std::vector<std::string> hint;  // the disk hint over the picture, as last drawn
  bool no_audio = false;
  std::string notice;
  pc::Micros notice_until = 0;
  std::string title_shown;

  ~Impl() {
    pc::keep_screen_texts(false);
    if (sound) pc::audio().remove_sink(sound.get());
    if (canvas) sdl().DestroyTexture(canvas);
    if (strip) sdl().DestroyTexture(strip);
    if (texture) sdl().DestroyTexture(texture);
    if (renderer) sdl().DestroyRenderer(renderer);
    if (window) sdl().DestroyWindow(window);
    sdl().QuitSubSystem(SDL_INIT_VIDEO);
  }

  pc::Micros real_now() const {
    auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - real_start);
    return machine_start + us.count();
  }

  // Machine time follows real time; it never goes back and never runs ahead of limit.
  void sync_time(pc::Micros limit = INT64_MAX) {
    pc::Micros t = std::min(real_now(), limit);
    if (t > pc::clock().now()) pc::clock().advance_to(t);
  }

  // Draws the screen when it, or the hint over it, changed since the last present; force
  // draws it anyway (the window was uncovered or resized).
  void present(bool force) {
    const auto& v = pc::vga();
    std::vector<std::string> lines = disk_hint_lines();
    bool same_hint = lines == hint;
    if (!force && v.generation() == presented_generation &&
        v.graphics_mode() == presented_graphics && same_hint)
      return;
    hint = std::move(lines);
    if (force || v.generation() != presented_generation || v.graphics_mode() != presented_graphics)
      caption = captions && v.graphics_mode() ? strip_lines(current_captions())
                                              : std::vector<std::string>{};
    presented_generation = v.generation();
    presented_graphics = v.graphics_mode();
    bool changed = upload_changed_rows();
    if (!force && !changed && same_hint) return;  // drawn again the same: nothing to show
    draw();
    sdl().RenderPresent(renderer);
    ++presents;
    last_present = real_now();
  }

  // Sends the texture the rows that differ from what it holds, a run of rows at a time;
  // false when none did.
  bool upload_changed_rows() {
    const auto& v = pc::vga();
    if (v.graphics_mode())
      v.to_argb(converted.data());
    else
      std::fill(converted.begin(), converted.end(),
                0xFF000000u);  // text mode: nothing of ours to show
    auto row_differs = [&](int y) {
      return !texture_filled ||
             !std::equal(converted.begin() + y * kW, converted.begin() + (y + 1) * kW,
                         shown.begin() + y * kW);
    };
    bool any = false;
    for (int y = 0; y < kH;) {
      if (!row_differs(y)) {
        ++y;
        continue;
      }
      int end = y + 1;
      while (end < kH && row_differs(end)) ++end;
      SDL_Rect rows{0, y, kW, end - y};
      sdl().UpdateTexture(texture, &rows, converted.data() + y * kW, kW * 4);
      rows_uploaded += static_cast<std::uint64_t>(end - y);
      any = true;
      y = end;
    }
    texture_filled = true;
    std::swap(shown, converted);  // the texture now holds every row converted
    return any;
  }

  // The canvas for a whole factor, made anew when the factor changes; false when the
  // renderer cannot draw into a texture.
  bool canvas_for(int scale) {
    if (canvas && canvas_scale == scale) return true;
    if (canvas) sdl().DestroyTexture(canvas);
    canvas = sdl().CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                 kW * scale, kH * scale);
    canvas_scale = canvas ? scale : 0;
    return canvas != nullptr;
  }

  // The strip for a whole factor, made anew when the factor changes.
  bool strip_for(int scale) {
    if (strip && strip_scale == scale) return true;
    if (strip) sdl().DestroyTexture(strip);
    strip = sdl().CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kW * scale, kStripHeight * scale);
    strip_scale = strip ? scale : 0;
    strip_filled = false;
    return strip != nullptr;
  }

  // The strip's texture holds the caption lines now; drawn again only when they change.
  bool fill_strip(int scale) {
    if (!strip_for(scale)) return false;
    if (strip_filled && strip_holds == caption) return true;
    if (sdl().SetRenderTarget(renderer, strip) != 0) return false;
    draw_text_box(renderer, caption, {0, 0, kW, kStripHeight}, scale, 255);
    sdl().SetRenderTarget(renderer, nullptr);
    strip_holds = caption;
    strip_filled = true;
    return true;
  }

  int strip_height() const { return captions ? kStripHeight : 0; }

  // The picture and the hint at the largest 4:3 size the output has room for: drawn at a
  // whole factor with nearest pixels, then, unless that is already the size, smoothed to it.
  // At a whole factor with no hint, the picture goes straight to the window: a second texture
  // drawn at every present is most of a frame's cost under a software renderer.
  // The captions' strip, when on, takes its share of the height under the picture and is
  // scaled as the picture is: the picture keeps its 4:3 and its pixels.
  void draw() {
    int out_w = kW, out_h = kH;
    sdl().GetRendererOutputSize(renderer, &out_w, &out_h);
    PictureFit fit = fit_picture(out_w, out_h * kH / (kH + strip_height()));
    int strip_h = strip_height() * fit.width / kW;
    SDL_Rect dest{fit.x, (out_h - fit.height - strip_h) / 2, fit.width, fit.height};
    int scale = std::min(fit.whole, kMaxCanvasScale);
    bool straight = fit.exact && hint.empty();
    bool drawn = !straight && canvas_for(scale) && sdl().SetRenderTarget(renderer, canvas) == 0;
    if (drawn) {
      sdl().RenderCopy(renderer, texture, nullptr, nullptr);
      draw_hint(renderer, hint, scale);
      sdl().SetRenderTarget(renderer, nullptr);
      sdl().SetTextureScaleMode(
          canvas, fit.exact && scale == fit.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    sdl().SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl().RenderClear(renderer);
    if (drawn) {
      sdl().RenderCopy(renderer, canvas, nullptr, &dest);
    } else {  // nearest pixels straight to the size (without a canvas, the hint left out)
      sdl().RenderCopy(renderer, texture, nullptr, &dest);
    }
    if (captions && fill_strip(scale)) {
      sdl().SetTextureScaleMode(
          strip, fit.exact && scale == fit.whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
      SDL_Rect below{dest.x, dest.y + dest.h, dest.w, strip_h};
      sdl().RenderCopy(renderer, strip, nullptr, &below);
    }
  }

  // F1: the strip on or off; a window of its own size grows or shrinks by its height.
  void toggle_captions() {
    int w = kW, h = kH;
    sdl().GetWindowSize(window, &w, &h);
    PictureFit fit = fit_picture(w, h * kH / (kH + strip_height()));
    int strip_h = kStripHeight * fit.width / kW;
    captions = !captions;
    Uint32 flags = sdl().GetWindowFlags(window);
    sdl().SetWindowMinimumSize(window, kW, kH + strip_height());
    if (!(flags & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)))
      sdl().SetWindowSize(window, w, captions ? h + strip_h : std::max(kH, h - strip_h));
    present(true);
  }

  void update_title() {
    TitleParts parts;
    if (!notice.empty() && real_now() < notice_until) parts.notice = notice;
    parts.drives = floppy_summary();
    parts.no_audio = no_audio;
    std::string title = window_title(parts);
    if (title != title_shown) {
      sdl().SetWindowTitle(window, title.c_str());
      title_shown = title;
    }
  }

  void show_notice(const std::string& text) {
    notice = text;
    notice_until = real_now() + kNoticeFor;
    update_title();
  }

  void take_screenshot() {
    namespace fs = std::filesystem;
    fs::path dir = screenshot_dir.empty() ? fs::path(".") : fs::path(screenshot_dir);
    fs::path file;
    for (int n = 1; n < 10000; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "quorvex-%04d.png", n);
      std::error_code ec;
      if (!fs::exists(dir / name, ec)) {
        file = dir / name;
        break;
      }
    }
    if (file.empty()) {
      show_notice(msg::tr("screenshot not written: too many screenshots"));
      return;
    }
    std::string err = write_screenshot(file.string(), pc::vga());
    if (!err.empty()) {
      std::fprintf(stderr, "quorvex-setup: %s\n", err.c_str());
      show_notice(err);
      return;
    }
    std::printf("quorvex-setup: %s\n",
                msg::trf("screenshot written to %s", {file.string()}).c_str());
    std::fflush(stdout);
    show_notice(msg::trf("screenshot %s", {file.string()}));
  }

  // The licences in a box of the desktop's; the machine waits until it is closed.
  void show_about() {
    if (sdl().ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "About quorvex-setup",
                                   about_text().c_str(), window) != 0)
      show_notice(std::string("the About box cannot be shown: ") + sdl().GetError());
    present(true);
  }

  void change_medium(bool next) {
    std::string err = next ? next_medium('A') : eject_medium('A');
    if (!err.empty()) show_notice(err);
    update_title();
  }

  // A disk image or folder dropped onto the window goes into A:, at the end of its list,
  // with the disks it stands for as --floppy finds them (the rest of a stack by name, a set
  // folder's disks); the first goes in.
  void drop(const char* path) {
    std::vector<std::string> disks = disks_of(path);
    std::string err = pc::add_floppies('A', disks);
    show_notice(err.empty() ? std::string(msg::tr("inserted into A:")) : err);
    present(true);
  }

  void on_key(const SDL_KeyboardEvent& k) {
    SDL_Keycode sym = k.keysym.sym;
    Uint16 mod = k.keysym.mod;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
      if (k.repeat) return;
      bool full = sdl().GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
      sdl().SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      present(true);
      return;
    }
    if (sym == SDLK_F12) {
      if (!k.repeat) take_screenshot();
      return;
    }
    // About and licences on F1, which the program never reads.
    if (sym == SDLK_F1) {
      if (!k.repeat) show_about();
      return;
    }
    // F2 turns the captions on and off: no screen of the program gives it a meaning (the menus
    // and the path ignore it; at an "any key" message every other key does as well).
    if (sym == SDLK_F2 && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) {
      if (!k.repeat) toggle_captions();
      return;
    }
    if ((mod & KMOD_CTRL) && (sym == SDLK_F3 || sym == SDLK_F4)) {
      if (!k.repeat) change_medium(sym == SDLK_F4);
      return;
    }
    // The same on F11, which desktops leave to the window (some take Ctrl+F3 and Ctrl+F4 to
    // switch workspaces); the program never reads F11.
    if (sym == SDLK_F11) {
      if (!k.repeat) change_medium(!(mod & KMOD_SHIFT));
      return;
    }
    if (sym >= SDLK_F7 && sym <= SDLK_F10 && !(mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT))) {
      show_notice(turn_volume_for_key(sym - SDLK_F1 + 1));
      return;
    }
    enter_key_codes(dos_codes_for_key(sym, mod));
  }

  // Takes every pending window event. Closing the window ends the program.
  void pump() {
    stop_if_signalled();
    SDL_Event e;
    while (sdl().PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          say_unfinished_installation();
          throw pc::ProgramExit{0, {}};
        case SDL_KEYDOWN:
          on_key(e.key);
          break;
        case SDL_DROPFILE:
          if (e.drop.file) {
            drop(e.drop.file);
            sdl().free(e.drop.file);
          }
          break;
        case SDL_TEXTINPUT:
          if (!(sdl().GetModState() & (KMOD_CTRL | KMOD_ALT)))
            for (auto c : dos_codes_for_text(e.text.text)) enter_key_codes({c});
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
              e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            present(true);
          break;
        default:
          break;
      }
    }
    last_pump = real_now();
    update_title();
  }

  void run_script() {
    if (script) script->run_due(pc::clock().now());
  }

  // One slice of waiting: events, the script, the screen, then a short sleep.
  void idle_until(pc::Micros limit) {
    pump();
    run_script();
    present(false);
    pc::Micros slice =
        idle_slice(script.get(), pc::clock().now(), limit, real_now(), kIdleSliceMs * 1000);
    if (slice > 0) sdl().WaitEventTimeout(nullptr, static_cast<int>((slice + 999) / 1000));
    sync_time(limit);
  }
};

namespace {

// "DISPLAY=:0", "WAYLAND_DISPLAY=wayland-0", or both: the displays the user's session names.
std::string displays_named() {
  std::string names;
  for (const char* var : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* v = std::getenv(var);
    if (!(v && *v)) continue;
    names += (names.empty() ? "" : " or ") + std::string(var) + "=" + v;
  }
  return names;
}

// Starts SDL's video, on a display that can be reached: empty, or the one line why not (and
// then SDL's video is not left started).
std::string start_video() {
  if (!display_available())
    return msg::tr(
        "no display to open the window on (no DISPLAY or WAYLAND_DISPLAY); run headless "
        "with a run script of its keys (--headless --script FILE), or try --demo");
  std::string error;
  if (!load_sdl(&error)) return error;
  int started;
  {
    QuietWayland quiet;  // its line about XDG_RUNTIME_DIR says less than ours below
    started = sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
  if (started != 0) return msg::trf("cannot open the window: %s", {sdl().GetError()});
  // SDL falls back to an invisible off-screen driver when the display cannot be reached;
  // a window nobody sees would wait for keys for ever. A driver the user chose is kept.
  std::string driver = sdl().GetCurrentVideoDriver() ? sdl().GetCurrentVideoDriver() : "";
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (!(chosen && *chosen) && driver != "x11" && driver != "wayland") {
    sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return msg::trf(
        "cannot open the window: the display (%s) cannot be reached; run headless with a run "
        "script of its keys (--headless --script FILE), or try --demo",
        {displays_named()});
  }
  return {};
}

}  // namespace

std::string display_problem() {
  // Left started: the window opened next finds it so and makes no second connection.
  return start_video();
}

std::unique_ptr<WindowHost> WindowHost::open(WindowSettings settings, std::string& error) {
  error = start_video();
  if (!error.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->screenshot_dir = settings.screenshot_dir;
  impl->captions = settings.captions;
  // Kept while the window is open, so that the captions turned on later tell the screen shown.
  pc::keep_screen_texts(true);
  impl->script = std::move(settings.script);

  WindowSize size{kW * settings.scale, kH * settings.scale};
  if (settings.scale <= 0) {
    SDL_Rect usable{0, 0, kW, kH};
    sdl().GetDisplayUsableBounds(0, &usable);
    size = first_window_size(usable.w, usable.h);
  }
  // The captions' strip makes the window taller by its height, at the picture's factor.
  size.height += impl->strip_height() * std::max(1, size.width / kW);
  impl->window = sdl().CreateWindow("quorvex-setup", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    size.width, size.height, SDL_WINDOW_RESIZABLE);
  if (impl->window) impl->renderer = sdl().CreateRenderer(impl->window, -1, 0);
  if (impl->renderer) {
    sdl().SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    impl->texture = sdl().CreateTexture(impl->renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, kW, kH);
  }
  if (!impl->texture) {
    error = msg::trf("cannot open the window: %s", {sdl().GetError()});
    return nullptr;
  }
  sdl().SetWindowMinimumSize(impl->window, kW, kH + impl->strip_height());
  sdl().StartTextInput();

  if (settings.audio) {
    std::string why;
    impl->sound = SdlAudioSink::open(why);
    if (impl->sound) {
      pc::audio().add_sink(impl->sound.get());
    } else {
      // With --audio-out the sound still has somewhere to go: the card starts and plays
      // into the file.
      bool recorded = pc::audio().has_sink();
      pc::audio().set_output_unavailable(!recorded);
      impl->no_audio = true;
      std::fprintf(stderr, "quorvex-setup: %s\n",
                   (recorded ? msg::trf("%s; the sound goes only to --audio-out", {why})
                             : msg::trf("%s; the sound card will not start", {why}))
                       .c_str());
    }
  }
  impl->update_title();
  // The overwrite question's hint is shown while the screen shows the question.
  pc::keep_screen_texts(true);
  impl->present(true);
  return std::unique_ptr<WindowHost>(new WindowHost(std::move(impl)));
}

WindowHost::WindowHost(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WindowHost::~WindowHost() {
  pc::keep_screen_texts(false);
  impl_.reset();
  sdl().Quit();  // also lets go of the desktop-bus connection SDL's video opened
}

void WindowHost::wait_for_key() {
  impl_->sync_time();
  while (pc::keyboard().empty()) impl_->idle_until(INT64_MAX);
}

void WindowHost::poll_keys() {
  impl_->sync_time();
  impl_->pump();
  impl_->run_script();
  impl_->present(false);
}

void WindowHost::wait_ms(unsigned ms) {
  impl_->sync_time();
  pc::Micros target = pc::clock().now() + static_cast<pc::Micros>(ms) * 1000;
  while (pc::clock().now() < target) impl_->idle_until(target);
  pc::clock().advance_to(target);
}

void WindowHost::graphics_mode_changed(bool) {
  impl_->present(true);
}

void WindowHost::catch_up() {
  pc::Micros now = impl_->real_now();
  if (now - pc::clock().now() < 1000) return;  // cheap: most calls stop here
  impl_->sync_time();
  if (now - impl_->last_pump >= kPumpEvery) impl_->pump();
  if (now - impl_->last_present >= kPresentEvery) impl_->present(false);
}

std::vector<std::string> WindowHost::captions() const {
  return impl_->caption;
}

std::string WindowHost::title() const {
  return sdl().GetWindowTitle(impl_->window);
}

void WindowHost::present() {
  impl_->present(true);
}

WindowHost::Presented WindowHost::presented() const {
  return {impl_->presents, impl_->rows_uploaded};
}

bool WindowHost::read_back(std::vector<std::uint32_t>& argb, int& width, int& height) {
  impl_->present(true);
  // What a frame shows is read from a freshly drawn one: after presenting it is undefined.
  impl_->draw();
  bool ok = sdl().GetRendererOutputSize(impl_->renderer, &width, &height) == 0;
  if (ok) {
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    ok = sdl().RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                                width * 4) == 0;
  }
  sdl().RenderPresent(impl_->renderer);
  return ok;
}

}  // namespace host
