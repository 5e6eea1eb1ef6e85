// SPDX-License-Identifier: GPL-2.0-or-later
// quorvex-setup: the command line, then the run on the emulated PC.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "flow/main_flow.h"
#include "host/about.h"
#include "host/machine_file.h"
#include "host/run.h"
#include "host/shown_text.h"
#include "messages/messages.h"
#include "outfile/output_file.h"
#include "pc/options.h"

namespace {

const char* footer() {
  return msg::tr(R"(Run script (--script): one command a line, # starts a comment:
  key NAME [xN]   Enter Esc Backspace Tab Space Up Down Left Right Home End Del Ins
                  PgUp PgDn F1..F10, one printable character, or a decimal code of
                  two digits or more, 01..255
  type TEXT       every byte of the rest of the line as a key
  wait MS         wait MS milliseconds of machine time before the next command
  snap FILE.png   the screen now (a relative name from the current directory); it
                  writes only below the current directory, or over a file that is
                  already a PNG
  eject A:        take the medium out of a floppy drive
  insert A: N     put medium N (from 1) of the drive's list into it

Machine file (--config): the long options, one name="value" a line, e.g.
hd="C=/path/to/dos/c" (in a file whose first line is the one --write-config writes, \\
is a backslash, \" a quote and \xNN any other byte inside the quotes); the command line
wins over it. Without --config,
$XDG_CONFIG_HOME/quorvex-setup/machine.ini (~/.config/quorvex-setup/machine.ini when
XDG_CONFIG_HOME is unset) is read if it exists; --no-config and --demo read none.
--write-config checks the options as a run would and saves the paths made absolute.

Window keys: Alt+Enter full screen, F12 screenshot, F11 or Ctrl+F4 next floppy in A:,
Shift+F11 or Ctrl+F3 take the floppy out of A:, F1 about and licences, F2 the English
captions on and off, F7 and F8 the music's volume down and up, F9 and F10 the speaker's; a
disk image or folder dropped onto the window goes into A:. Closing the window ends the
program (status 0).

Licences: quorvex-setup is GPL-2.0-or-later; --version names the libraries of this build,
their versions and licences, and where the complete source is.

Exit status: 0 the user quit; 255 handing over to the game failed; 3 the user ended the
program in the disk-error dialogue; 4 the run script ran out while the program waited for
a key; 2 a command-line or set-up error, or an output that could not be written (the game is then
not started); 130, 143 and 129 Ctrl+C (SIGINT), SIGTERM and SIGHUP, after the screenshot
and the sound have been finished.
)");
}

// "--hd --headless" gives --hd the value "--headless": a value that names an option of
// the program is taken as a value that was left out.
std::string swallowed_option(const CLI::App& app) {
  for (const CLI::Option* opt : app.get_options()) {
    for (const std::string& value : opt->results()) {
      if (value.rfind("--", 0) != 0) continue;
      std::string name = value.substr(0, value.find('='));
      if (app.get_option_no_throw(name))
        return msg::trf("%s has no value: %s is an option of its own", {opt->get_name(), value});
    }
  }
  return {};
}

// The help's own words (CLI11's labels and the group of the options).
void translate_help(CLI::App& app) {
  auto f = app.get_formatter();
  f->label("Usage", msg::tr("Usage"));
  f->label("OPTIONS", msg::tr("OPTIONS"));
  f->label("Excludes", msg::tr("Excludes"));
  app.option_defaults()->group(msg::tr("Options"));
}

// CLI11's "--floppy: 1 required A=SRC[,SRC...] missing" as a reader would say it.
std::string plain_parse_error(std::string what) {
  const std::string required = ": 1 required ", missing = " missing";
  std::size_t at = what.find(required);
  if (what.rfind("--", 0) == 0 && at != std::string::npos && what.size() > missing.size() &&
      what.compare(what.size() - missing.size(), missing.size(), missing) == 0)
    return what.substr(0, at) + " needs a value: " +
           what.substr(at + required.size(), what.size() - missing.size() - at - required.size());
  return what;
}

}  // namespace

int main(int argc, char** argv) {
  msg::init();
  host_output::ignore_file_size_signal();
  pc::MachineOptions o;
  CLI::App app{"quorvex-setup " QUORVEX_VERSION ": " +
                   std::string(msg::tr("the installation and sound setup of the game, on an "
                                       "emulated PC.")),
               "quorvex-setup"};
  translate_help(app);
  app.set_version_flag("--version", "quorvex-setup " QUORVEX_VERSION,
                       msg::tr("Print the version, the licences of the build and where its "
                               "source is, and exit"));
  app.set_help_flag("--help,-h", msg::tr("Print this help and exit"));
  app.footer(footer());

  app.add_option(
         "--start", o.start_dir,
         msg::tr("Directory the program starts in (glyph files, game.pcx, game1.pcx); default: "
                 "the current directory, or the installed start files when it holds no glyph "
                 "file"))
      ->type_name("DIR");
  app.add_option(
         "--floppy", o.floppies,
         msg::tr("A floppy drive (A or B) and its media: host directories, disk images (raw, "
                 "ImageDisk, TeleDisk, CopyQM, ApriDisk, CPCEMU DSK) or zip, 7z and tar "
                 "archives of a set; the first is inserted at start (repeatable)"))
      ->type_name("A=SRC[,SRC...]");
  app.add_option("--floppy-type", o.floppy_types,
                 msg::tr("Floppy drive type: 1.44M (default), 1.2M, 720K or 360K (repeatable)"))
      ->type_name("A=TYPE");
  app.add_option(
         "--writable-floppy", o.writable_floppies,
         msg::tr("Let the program write to the folders of a floppy drive (A or B), which are "
                 "write-protected otherwise (repeatable)"))
      ->type_name("A");
  app.add_option(
         "--hd", o.hard_disks,
         msg::tr("A fixed disk (C..Y) backed by a host directory; free= fixes its free space "
                 "in MB, or with a B, K or G suffix (repeatable)"))
      ->type_name("C=DIR[,free=MB]");
  app.add_flag("--headless", o.headless,
               msg::tr("No window and no audio device; virtual time; keys only from --script"));
  app.add_option("--script", o.script,
                 msg::tr("Run script of keys, waits and screenshots (see below)"))
      ->type_name("FILE");
  app.add_option("--screenshot", o.screenshot,
                 msg::tr("Write the screen as it is when the program ends (4-bit indexed PNG)"))
      ->type_name("FILE.png");
  app.add_option(
         "--audio-out", o.audio_out,
         msg::tr("Write everything the speaker and the synthesizer play (16-bit stereo WAV)"))
      ->type_name("FILE.wav");
  app.add_option(
         "--midi-device", o.midi_device,
         msg::tr("What plays the MIDI driver's music: fm, the FM chips of the card the driver "
                 "is for (default), or soundfont, a General MIDI soundfont"))
      ->type_name("fm|soundfont");
  app.add_option(
         "--fm-bank", o.fm_bank,
         msg::tr("The FM chips' instruments: a GENMIDI (.op2) file, a WAD holding one, or a "
                 "WOPL bank; default: the built-in bank"))
      ->type_name("FILE");
  app.add_option("--soundfont", o.soundfont,
                 msg::tr("The soundfont device's instruments; default: the system's GM soundfont"))
      ->type_name("FILE.sf2");
  app.add_option(
         "--sound-card", o.sound_card,
         msg::tr("The Sound Blaster card the machine has: sb2, sbpro, sbpro2 or sb16, with the "
                 "jumpers that differ from the factory's, e.g. sb16:A240,I7; without it any "
                 "well-formed setting is answered"))
      ->type_name("MODEL[:SETTINGS]");
  app.add_option("--music-volume", o.music_volume,
                 msg::tr("Volume of the sound card's music, 0-100 (default 100); F7 and F8 turn "
                         "it in the window"))
      ->check(CLI::Range(0, 100))
      ->type_name("0-100");
  app.add_option("--speaker-volume", o.speaker_volume,
                 msg::tr("Volume of the PC speaker's beeps, 0-100 (default 100); F9 and F10 turn "
                         "it in the window"))
      ->check(CLI::Range(0, 100))
      ->type_name("0-100");
  app.add_option(
         "--launcher", o.launcher,
         msg::tr("Start the game on leaving as PROG QEL1.EXE, in the installation's host "
                 "directory; dosbox, dosbox-staging or dosbox-x run it in DOSBox with the "
                 "card the sound setup chose; default: for a DOS program the first of "
                 "dosbox-staging, dosbox-x and dosbox on PATH, else the host file of qel1.exe "
                 "(also --launcher \"\"); a headless run without it starts nothing"))
      ->type_name("PROG");
  app.add_option(
         "--play", o.play_dir,
         msg::tr("Start the game installed in DIR (the folder holding qel1.exe) as after an "
                 "installation, without the setup; without DIR: QEL on a --hd disk"))
      ->type_name("[DIR]")
      ->expected(0, 1)
      ->configurable(false);
  app.add_option("--captions", o.captions,
                 msg::tr("The window's strip of English captions under the picture (F2 turns it "
                         "on and off); default: on, off when the language is Chinese"))
      ->type_name("on|off")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_flag(
         "--demo", o.demo,
         msg::tr("Build (once) and use the demo machine: demo floppies, an empty hard disk and "
                 "the demo start directory; runs headless with its own script without a display; "
                 "reads no machine file"))
      ->configurable(false);

  app.add_flag("--desktop", o.desktop,
               msg::tr("Started from the desktop entry: a refusal is also shown in a message box "
                       "when there is no terminal"))
      ->configurable(false);

  host::MachineFileChoice machine;
  host::add_machine_file_options(app, machine);

  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::fputs(app.help().c_str(), stdout);
    return 0;
  } catch (const CLI::CallForVersion&) {
    std::fputs(host::about_text().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 msg::trf("%s (see --help)", {host::shown(plain_parse_error(e.what()))}).c_str());
    return 2;
  }
  if (std::string err = host::apply_machine_file(app, args, machine, o.demo); !err.empty()) {
    std::fprintf(stderr, "quorvex-setup: %s\n", host::shown(err).c_str());
    return 2;
  }
  if (std::string err = swallowed_option(app); !err.empty()) {
    std::fprintf(stderr, "quorvex-setup: %s\n",
                 msg::trf("%s (see --help)", {host::shown(err)}).c_str());
    return 2;
  }
  if (!machine.write_to.empty()) {
    // A value every run would refuse is not saved.
    if (std::string err = host::check_options(o); !err.empty()) {
      std::fprintf(stderr, "quorvex-setup: %s; no machine file written\n",
                   host::shown(err).c_str());
      return 2;
    }
    std::error_code ec;
    return host::write_machine_file(app, machine.write_to, std::filesystem::current_path(ec));
  }
  o.launcher_given = app.count("--launcher") > 0;
  o.play = app.count("--play") > 0;
  return host::run(std::move(o), program::main);
}
