// SPDX-License-Identifier: GPL-2.0-or-later
// qpcx: PNG to the program's 16-colour four-plane PCX and back.
#include <CLI/CLI.hpp>
#include <iostream>
#include <map>
#include <stdexcept>

#include "host_files.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "pcx_format.h"
#include "png_io.h"
#include "quantize.h"
#include "tool_cli.h"

namespace {

// "N=RRGGBB" with N 0-15.
std::pair<int, qpcx::Rgb> parse_fixed(const std::string& s) {
  auto eq = s.find('=');
  // Makes the exception without throwing it, so that each check below can throw the same message.
  auto bad = [&] {
    return std::runtime_error(msg::trf("--fixed %s: expected N=RRGGBB, N 0-15", {s}));
  };
  // Refuses a missing '=', a missing number, and anything but six characters after the '='.
  if (eq == std::string::npos || eq == 0 || s.size() - eq - 1 != 6) throw bad();
  int n = 0;
  for (std::size_t i = 0; i < eq; ++i) {
    if (s[i] < '0' || s[i] > '9') throw bad();
    n = n * 10 + (s[i] - '0');
    // Checked after each digit, so a long row of digits is refused before n can overflow. Leading
    // zeros pass: "007" gives 7.
    if (n > 15) throw bad();
  }
  unsigned long v = 0;
  for (std::size_t i = eq + 1; i < s.size(); ++i) {
    char c = s[i];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) throw bad();
    v = v * 16 + static_cast<unsigned long>(d);
  }
  // The casts keep the low eight bits of each shift. For "3=FF8000", v is 0xFF8000: the shift by
  // 16 gives FF, the shift by 8 gives FF80, cut to 80, and the last byte is 00.
  return {n,
          {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
           static_cast<std::uint8_t>(v)}};
}

}  // namespace

int main(int argc, char** argv) {
  msg::init();
  host_output::ignore_file_size_signal();
  CLI::App app{msg::tr("qpcx: PNG pictures to the program's 16-colour four-plane PCX, and PCX to "
                       "PNG."),
               "qpcx"};
  qtool::standard_flags(app);
  app.footer(
      msg::tr("Exit status: 0 done, 2 a usage error or a file that cannot be read or written."));
  // Just one subcommand can run, which is why encode and decode can share in, out and high_first.
  app.require_subcommand(1);
  std::string in, out, palette_from;
  std::vector<std::string> fixed;
  float dither = 1.0f;
  bool high_first = false;
  auto* enc = app.add_subcommand("encode", msg::tr("PNG to PCX, the palette chosen or given"));
  enc->add_option("input", in, msg::tr("PNG picture"))->required()->type_name("IN.png");
  enc->add_option("output", out, msg::tr("PCX file"))->required()->type_name("OUT.pcx");
  enc->add_option("--fixed", fixed, msg::tr("Hold colour N (0-15) at RRGGBB (repeatable)"))
      ->type_name("N=RRGGBB");
  enc->add_option("--palette-from", palette_from,
                  msg::tr("Use all 16 colours of this PCX's palette"))
      ->type_name("PCX");
  enc->add_option("--dither", dither, msg::tr("Dithering, 0 to 1"))
      ->check(CLI::Range(0.0f, 1.0f).description(""))
      ->type_name("0..1")
      ->capture_default_str();
  enc->add_flag("--high-plane-first", high_first,
                msg::tr("First plane line holds colour bit 3 (the placed loader's order)"));
  auto* dec = app.add_subcommand("decode", msg::tr("PCX to an indexed PNG for viewing"));
  dec->add_option("input", in, msg::tr("PCX file"))->required()->type_name("IN.pcx");
  dec->add_option("output", out, msg::tr("PNG picture"))->required()->type_name("OUT.png");
  dec->add_flag("--high-plane-first", high_first, msg::tr("First plane line holds colour bit 3"));
  if (int status = qtool::parse(app, argc, argv); status >= 0) return status;
  auto order = high_first ? qpcx::PlaneOrder::kHighFirst : qpcx::PlaneOrder::kLowFirst;
  try {
    if (enc->parsed()) {
      // Colour numbers missing from this map are left for quantize to choose; an empty map leaves
      // it all 16.
      std::map<int, qpcx::Rgb> held;
      if (!palette_from.empty()) {
        std::string bytes = qtool::read_file(palette_from, qpcx::kMaxFileBytes);
        // The palette read below ends at byte 63, so a full header is enough and the picture data
        // is not looked at.
        if (bytes.size() < qpcx::kHeaderBytes)
          throw std::runtime_error(msg::trf("%s: shorter than a PCX header", {palette_from}));
        // Entry i starts at byte 16 + 3 * i, in the order red, green, blue; entry 15 takes bytes
        // 61 to 63.
        for (int i = 0; i < 16; ++i)
          held[i] = {static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(16 + 3 * i)]),
                     static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(17 + 3 * i)]),
                     static_cast<std::uint8_t>(bytes[static_cast<std::size_t>(18 + 3 * i)])};
      }
      // Runs after the palette is loaded, so a --fixed colour replaces that palette's entry. When
      // the same N is given twice, the later one wins.
      for (const auto& f : fixed) {
        auto [n, c] = parse_fixed(f);
        held[n] = c;
      }
      auto picture = qpcx::quantize(qpcx::read_png(in), held, dither);
      // The picture is encoded in full before the call is made, so a failure in reading, reducing
      // or encoding leaves an existing output file as it was.
      qtool::write_file_replacing(out, qpcx::encode_pcx(picture, order));
    } else {
      qpcx::Picture picture;
      std::string bytes = qtool::read_file(in, qpcx::kMaxFileBytes);
      // decode_pcx sees only bytes and cannot name the file, so its errors get the input's name
      // here. Reading and writing stay outside this block; otherwise a failure to write the PNG
      // would be reported against the input.
      try {
        picture = qpcx::decode_pcx(bytes, order);
      } catch (const std::runtime_error& e) {
        // Thrown from inside a handler, this goes on to the outer catch, which prints it and
        // returns 2.
        throw std::runtime_error(in + ": " + e.what());
      }
      qpcx::write_png(out, picture);
    }
  } catch (const std::exception& e) {
    std::cerr << "qpcx: " << shown_text::shown(e.what()) << "\n";
    return 2;
  }
  return 0;
}
