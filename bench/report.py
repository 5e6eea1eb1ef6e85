# SPDX-License-Identifier: GPL-2.0-or-later
"""One table from the benchmarks' JSON files: figure, peer, goal, measured, ratio.

Usage: python3 bench/report.py FILE.json...  Each figure is taken over the repetitions of its
benchmark (min/median/max); a ratio is the figure's median over its peer's median.
"""
import json
import re
import statistics
import sys

# (figure, benchmark, field, unit, peer figure or None, goal as (op, value) or None)
# A peer names another row's figure; fields are "time" (the benchmark's wall time), "cpu" (its
# CPU time: the whole process's where the benchmark measures that) or a counter. A goal
# holds for the ratio to the peer where there is one, else for the measured median.
ROWS = [
    ("start-up to the first menu", "BM_StartUpToFirstMenu", "time", "ms", None, None),
    ("start to quit, headless", "BM_StartToQuit", "time", "ms", "empty main()", ("<=", 3)),
    ("empty main()", "BM_EmptyMain", "time", "ms", None, None),
    ("headless demo with its 15 snaps", "BM_HeadlessDemo", "time", "ms",
     "headless demo, no snap", None),
    ("headless demo, no snap", "BM_HeadlessDemoWithoutSnaps", "time", "ms", None, None),
    ("a snap of a demo screen", "BM_SnapOfDemoScreens", "time", "ms", None, ("<=", 0.5)),
    ("a snap, every band changed", "BM_SnapEveryBandChanged", "time", "ms", None, None),
    ("a snap through libpng (before)", "BM_SnapThroughLibpng", "time", "ms", None, None),
    ("a snap against libpng's", "BM_SnapOfDemoScreens", "time", "ms",
     "a snap through libpng (before)", None),
    ("a snap's encoding alone, every band changed", "BM_SnapEncodingOnly", "time", "ms", None,
     None),
    ("a snap's file alone", "BM_SnapFileOnly", "time", "ms", None, None),
    ("window frame CPU, menu step", "BM_WindowFrameMenuStep/0", "cpu", "ms",
     "minimal SDL frame CPU", ("<=", 1.3)),
    ("window frame CPU, every row", "BM_WindowFrameEveryRow/0", "cpu", "ms", None, None),
    ("window frame CPU, menu step against every row", "BM_WindowFrameMenuStep/0", "cpu", "ms",
     "window frame CPU, every row", None),
    ("minimal SDL frame CPU", "BM_MinimalSdlFrame/0", "cpu", "ms", None, None),
    ("window frame CPU, menu step, SDL software renderer", "BM_WindowFrameMenuStep/1", "cpu",
     "ms", "minimal SDL frame CPU, SDL software renderer", ("<=", 1.3)),
    ("window frame CPU, every row, SDL software renderer", "BM_WindowFrameEveryRow/1", "cpu",
     "ms", None, None),
    ("minimal SDL frame CPU, SDL software renderer", "BM_MinimalSdlFrame/1", "cpu", "ms", None,
     None),
    ("frame to ARGB (presentation)", "BM_ToArgb", "time", "us", None, None),
    ("frame to colour numbers (screenshot)", "BM_ToIndexed", "time", "us", None, None),
    ("glyphs: a menu title", "BM_ChiMenuTitle", "time", "ns", None, None),
    ("glyphs: transparent text", "BM_ChiTransparent", "time", "ns", None, None),
    ("title picture (showpcx1)", "BM_Showpcx1Title", "time", "us", None, None),
    ("MIDI rendering, x real time", "BM_RenderOneMinute", "realtime_x", "x", None, None),
    ("dense tune, soundfont, x real time", "BM_SoundfontDenseTune", "realtime_x", "x", None,
     None),
    ("dense tune, FM OPL3, x real time", "BM_FmDenseTune/Opl3", "realtime_x", "x",
     None, (">=", 100)),
    ("dense tune, FM OPL2, x real time", "BM_FmDenseTune/Opl2", "realtime_x", "x",
     None, (">=", 100)),
    ("dense tune, FM two OPL2, x real time", "BM_FmDenseTune/DualOpl2", "realtime_x", "x",
     None, (">=", 100)),
    ("dense tune, FM OPL3, the card's whole path", "BM_FmCardPath/Opl3", "realtime_x", "x",
     "dense tune, FM OPL3, its core alone", (">=", 0.95)),
    ("dense tune, FM OPL3, its core alone", "BM_FmCoresAlone/Opl3", "realtime_x", "x", None,
     None),
    ("dense tune, FM OPL2, the card's whole path", "BM_FmCardPath/Opl2", "realtime_x", "x",
     "dense tune, FM OPL2, its core alone", (">=", 0.95)),
    ("dense tune, FM OPL2, its core alone", "BM_FmCoresAlone/Opl2", "realtime_x", "x", None,
     None),
    ("OPL2 core MAME against Nuked, envelope", "BM_Opl2CoreAgainstNuked/Mame", "envelope_dB",
     "dB", None, None),
    ("OPL2 core Woody against Nuked, envelope", "BM_Opl2CoreAgainstNuked/Woody", "envelope_dB",
     "dB", None, None),
    ("OPL2 core MAME against Nuked, harmonics", "BM_Opl2CoreAgainstNuked/Mame", "harmonics_dB",
     "dB", None, None),
    ("OPL2 core Woody against Nuked, harmonics", "BM_Opl2CoreAgainstNuked/Woody",
     "harmonics_dB", "dB", None, None),
    ("synthesizer heap with the soundfont", "BM_SynthesizerMemory", "heap_MB", "MB", None, None),
    ("music test run, peak RSS", "BM_MusicTestPeakMemory", "peak_rss_MB", "MB", None, None),
    ("60,000-note tune of no length, x real time", "BM_ZeroLengthTuneMusicTest", "realtime_x",
     "x", None, (">=", 20)),
] + [
    (f"folder set, {n} files, per file", f"BM_InstallFolderSet/{n}", "per_file_ms", "ms",
     "folder set, 100 files, per file" if n in (660, 765) else None,
     ("<=", 1.5) if n in (660, 765) else None)
    for n in (30, 100, 300, 660, 765)
] + [
    (f"image set, {n} files, per file", f"BM_InstallImageSet/{n}", "per_file_ms", "ms",
     "image set, 100 files, per file" if n == 660 else None, ("<=", 1.5) if n == 660 else None)
    for n in (30, 100, 300, 660)
] + [
    ("folder set, 660 files, whole install", "BM_InstallFolderSet/660", "time", "ms", None, None),
    ("image set, 660 files, whole install", "BM_InstallImageSet/660", "time", "ms",
     "folder set, 660 files, whole install", ("<=", 1.0)),
    ("10 files beside 0 unrelated", "BM_InstallBesideUnrelatedFiles/0", "time", "ms", None, None),
    ("10 files beside 1,000 unrelated", "BM_InstallBesideUnrelatedFiles/1000", "time", "ms",
     "10 files beside 0 unrelated", None),
    ("10 files beside 3,000 unrelated", "BM_InstallBesideUnrelatedFiles/3000", "time", "ms",
     "10 files beside 0 unrelated", ("<=", 1.5)),
]
ROWS += [
    ("591 small files from images: installer", "BM_InstallSmallFilesAgainstCp", "install_s",
     "s", "591 small files: cp -r", ("<=", 1.6)),
    ("591 small files: cp -r", "BM_InstallSmallFilesAgainstCp", "cp_s", "s", None, None),
]
for kind in ("folder", "image"):
    bench = kind.capitalize()
    ROWS += [
        (f"verify --json, {kind} sets, per set", f"BM_VerifyJson{bench}Sets", "per_set_ms", "ms",
         None, None),
        (f"verify --against a manifest, {kind} sets, per set",
         f"BM_VerifyAgainstManifest{bench}Sets", "per_set_ms", "ms",
         f"verify --json, {kind} sets, per set", ("<=", 1.15)),
        (f"verify --against a DAT, {kind} sets, per set", f"BM_VerifyAgainstDat{bench}Sets",
         "per_set_ms", "ms", f"verify --json, {kind} sets, per set", ("<=", 1.15)),
    ]
ROWS += [
    ("verify -j 1 --against a DAT, 400 image sets, 8 cores", "BM_VerifyJobsImageSets/1", "time",
     "s", None, None),
    ("verify -j 8 --against a DAT, 400 image sets, 8 cores", "BM_VerifyJobsImageSets/8", "time",
     "s", "verify -j 1 --against a DAT, 400 image sets, 8 cores", ("<=", 0.25)),
]
ROWS += [("raw image set of three full floppies, whole install", "BM_InstallForm/imd", "raw_ms",
          "ms", None, None)]
for form, shown in (("imd", "ImageDisk"), ("teledisk", "TeleDisk"), ("copyqm", "CopyQM"),
                    ("zip", "zip")):
    ROWS += [(f"the same set as {shown}, whole install", f"BM_InstallForm/{form}", "time", "ms",
              None, None),
             (f"the same set as {shown} against raw images", f"BM_InstallForm/{form}", "ratio",
              "x", None, ("<=", 1.2))]
for size, goal in (("300MB", 1.1), ("1GB", 1.05)):
    bench = f"BM_InstallLargeFolderSet{size}"
    ROWS += [
        (f"{size} folder set: installer", bench, "install_s", "s", f"{size}: 32 KB loop",
         ("<=", goal)),
        (f"{size} folder set: installer against cp -r", bench, "install_s", "s", f"{size}: cp -r",
         None),
        (f"{size}: 32 KB loop", bench, "loop_s", "s", None, None),
        (f"{size}: cp -r", bench, "cp_s", "s", None, None),
    ]

TO_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def base_name(run_name):
    return re.sub(r"/(iterations:\d+|min_time:[0-9.]+|manual_time|real_time|process_time)", "",
                  run_name)


def samples(files):
    found = {}
    for path in files:
        try:
            with open(path) as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue  # a benchmark program that ran nothing (filtered out, or failed)
        for b in data.get("benchmarks", []):
            if b.get("run_type") != "iteration" or b.get("error_occurred"):
                continue
            found.setdefault(base_name(b["run_name"]), []).append(b)
    return found


def values(runs, field, unit):
    if field in ("time", "cpu"):
        key = "real_time" if field == "time" else "cpu_time"
        return [r[key] * TO_UNIT[r["time_unit"]] / TO_UNIT[unit] for r in runs]
    return [r[field] for r in runs if field in r]


def main():
    found = samples(sys.argv[1:])
    measured = {}
    for figure, bench, field, unit, _, _ in ROWS:
        v = values(found.get(bench, []), field, unit)
        if v:
            measured[figure] = (min(v), statistics.median(v), max(v), unit, len(v))
    header = ("figure", "peer", "goal", "measured min/median/max", "ratio")
    lines = []
    for figure, _, _, _, peer, goal in ROWS:
        if figure not in measured:
            continue
        lo, mid, hi, unit, n = measured[figure]
        cell = f"{lo:.4g}/{mid:.4g}/{hi:.4g} {unit} (n={n})"
        ratio, verdict = "", ""
        if peer and peer in measured and measured[peer][1] > 0:
            r = mid / measured[peer][1]
            ratio = f"{r:.2f}"
        else:
            r = mid
        if goal:
            op, limit = goal
            met = r <= limit if op == "<=" else r >= limit
            verdict = " met" if met else " MISSED"
            if ratio:
                ratio += verdict
            else:
                ratio = verdict.strip()
        goal_text = f"{'<=' if goal and goal[0] == '<=' else '>='} {goal[1]}" if goal else ""
        lines.append((figure, peer or "", goal_text, cell, ratio))
    widths = [max(len(row[i]) for row in [header] + lines) for i in range(5)]
    for row in [header] + lines:
        print("  ".join(cell.ljust(w) for cell, w in zip(row, widths)).rstrip())


if __name__ == "__main__":
    main()
