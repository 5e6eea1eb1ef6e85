// SPDX-License-Identifier: GPL-2.0-or-later
// The copy engine: disk prompts, the catalogue loop, both progress bars and the percentage.
#include "install/copy.h"

#include <cstring>

#include "install/catalogue.h"
#include "install/decimal.h"
#include "install/files.h"
#include "install/growing_bar.h"
#include "install/io.h"
#include "pc/alloc.h"
#include "pc/dir.h"
#include "pc/dos.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/stdio.h"
#include "screen/panels.h"
#include "screen/saved_block.h"
#include "text/chi.h"
#include "texts/install_copy.h"

namespace {

constexpr int kDisks = 3;
constexpr int kFindFiles = 0x27;  // plain, read-only, hidden, system, archive
constexpr int kNameBytes = 80;

// Working state of one ReInstall call.
char SourceLetter;
char TargetPrefix[3];
int VolumeNo;
int RowIndex;
DiskCatalogue Catalogue;
unsigned char CopyBuffer[kTransferBytes];
// The progress values are single precision; each result is stored as a float (volatile, so
// that no wider intermediate can reach a pixel) before it is used.
volatile float TotalFiles;
volatile float FilesDone;
volatile float OverallX;
volatile float OverallStep;
volatile float FileBytes;
volatile float CopiedBytes;
volatile float FileBarW;
char PercentText[10];
int FrameDrawn;
// Each block's fills reach further along the same rows: only the new columns are drawn.
GrowingBar FileBar{267, 283, 13};
GrowingBar OverallBar{327, 343, 13};
const char* CopyPath;

// A stop: the message on its panel, a key; the panel stays until the caller clears the screen.
void Stop(const char* message, int x) {
  RunBar(220, 190, 410, 226);
  Chi(message, x, 200, 11, 14);
  dos::getch();
}

void Prompt(int disk, bool signal) {
  void* saved = SaveBlock(200, 200, 440, 260);
  RunBar(220, 210, 400, 246);
  Chi(InsertDisk, 240, 220, 11, 14);
  char digit[2] = {static_cast<char>('1' + disk), 0};
  Chi(digit, 305, 220, 11, 14);
  Chi(InsertDiskTail, 320, 220, 11, 14);
  if (signal) BeepWait();
  dos::getch();
  RestoreBlock(saved, 200, 200);
}

// Asks for the disk until its catalogue opens, then reads up to 2048 bytes of it.
void ReadCatalogue(int disk) {
  char name[16] = {SourceLetter, ':', '\\', 'd', 'i', 's', 'k', static_cast<char>('0' + disk),
                   '.',          'i', 'n',  'f', 0};
  Prompt(disk, true);
  dos::FILE* f;
  while ((f = dos::fopen(name, "rb")) == nullptr) Prompt(disk, false);
  unsigned char bytes[kCatalogueBytes];
  std::size_t got = dos::fread(bytes, 1, kCatalogueBytes, f);
  dos::fclose(f);
  CatalogueLoad(&Catalogue, bytes, got);
}

void ShowPercent() {
  Chi(PercentText, 245, 300, 11, 14);
}

void Percent() {
  long whole = static_cast<long>((FilesDone * 100.0) / TotalFiles);
  Decimal(whole, PercentText);
  std::strcat(PercentText, "%");
}

// Copies one volume file; false when the run stops.
bool OneFile() {
  char pattern[16] = {SourceLetter, ':', '\\', '*', '.', 0};
  char digits[4];
  dos::ffblk found;
  if (!VolumeDigits(digits, VolumeNo) ||
      dos::findfirst(std::strcat(pattern, digits), &found, kFindFiles) != 0) {
    Stop(FilesMissing, 230);
    return false;
  }
  std::uint32_t size = CatalogueSize(&Catalogue, RowIndex);
  FileBytes = static_cast<float>(size);
  if (static_cast<std::uint32_t>(found.ff_fsize) != size) {
    Stop(SizeWrong, 200);
    return false;
  }
  char source[kNameBytes] = {SourceLetter, ':', '\\', 0};
  std::strcat(source, found.ff_name);
  char target[kNameBytes];
  std::strcpy(target, TargetPrefix);
  std::strcat(target, CopyPath);
  std::strcat(target, "\\");
  VolumeTarget(target + std::strlen(target), found.ff_name, CatalogueExt(&Catalogue, RowIndex));
  ++VolumeNo;
  ++RowIndex;

  int in = OpenFile(source, 0);
  if (FileError) {
    Stop(SourceUnreadable, 230);
    return false;
  }
  int out = CreateOldFile(target, 0);
  if (FileError) {
    // A file of that name already written in this run: the second piece is appended.
    if (out == kFileExists) {
      out = OpenFile(target, 1);
      if (!FileError) {
        std::uint32_t end;
        dos::seek_handle(static_cast<std::uint16_t>(out), 2, 0, &end);
      }
    }
    if (FileError) {
      CloseFile(in);
      Stop(TargetUncreatable, 230);
      return false;
    }
  }
  Chi("             ", 180, 240, 11, 14);
  Chi(found.ff_name, 180, 240, 11, 14);
  RunBar(180, 260, 440, 290);
  Fill(187, 267, 433, 283, 14);
  BarEmptied(&FileBar);
  const char* fault = nullptr;
  std::uint32_t copied = 0;
  for (;;) {
    int got = ReadFile(CopyBuffer, in);
    if (FileError || got < 0 || static_cast<std::uint32_t>(got) > size - copied) {
      fault = SourceUnreadable;
      break;
    }
    size_ax = static_cast<std::uint16_t>(got);
    if (size_ax == 0) break;
    copied += size_ax;
    CopiedBytes = static_cast<float>(CopiedBytes + size_ax);
    FileBarW = static_cast<float>((246.0 / FileBytes) * CopiedBytes);
    BarFillTo(&FileBar, 187, static_cast<int>(FileBarW + 180.0 + 7.0));
    OverallStep = static_cast<float>(((246.0 / TotalFiles) / FileBytes) * CopiedBytes);
    if (OverallX > 425.0) {
      OverallStep = 0.0f;
      OverallX = 425.0f;
    }
    BarFillTo(&OverallBar, static_cast<int>(OverallX + 7.0),
              static_cast<int>(OverallStep + OverallX + 7.0));
    int put = WriteFile(CopyBuffer, out);
    if (FileError || put != size_ax) {
      fault = TargetFull;
      break;
    }
  }
  if (!fault && copied != size) fault = SourceUnreadable;  // the file ended early
  CloseFile(in);
  CloseFile(out);
  if (fault) {
    Stop(fault, 230);
    return false;
  }
  OverallX = static_cast<float>(OverallStep + OverallX);
  FilesDone = static_cast<float>(1.0 + FilesDone);
  Percent();
  ShowPercent();
  CopiedBytes = 0.0f;
  FileBarW = 0.0f;
  OverallStep = 0.0f;
  FileBytes = 0.0f;
  return true;
}

// One disk: prompt, catalogue, its files; false when the run stops.
bool OneDisk(int disk) {
  ReadCatalogue(disk);
  void* area = SaveBlock(160, 240, 460, 295);
  if (!FrameDrawn) {
    FrameDrawn = 1;
    Chi(ProgressLabel, 180, 300, 11, 14);
    RunBar(180, 320, 440, 350);
    Fill(187, 327, 433, 343, 14);
    BarEmptied(&OverallBar);
    ShowPercent();
  }
  int remaining = CatalogueRows(&Catalogue);
  if (remaining < 0) {
    RestoreBlock(area, 160, 240);
    Stop(CatalogueFaulty, 230);
    return false;
  }
  for (; remaining > 0; --remaining) {
    if (!OneFile()) {
      dos::farfree(area);
      return false;
    }
  }
  if (CatalogueSplits(&Catalogue)) --VolumeNo;
  RowIndex = 0;
  RestoreBlock(area, 160, 240);
  return true;
}

}  // namespace

void ReInstall(const char* source, const char* target, const char* path) {
  SourceLetter = static_cast<char>(static_cast<unsigned char>(source[1]) - 0x8E);
  TargetPrefix[0] = static_cast<char>(static_cast<unsigned char>(target[1]) - 0x8E);
  TargetPrefix[1] = ':';
  TargetPrefix[2] = 0;
  CopyPath = path;
  VolumeNo = 0;
  RowIndex = 0;
  TotalFiles = 20.0f;
  FilesDone = 0.0f;
  OverallX = 180.0f;
  OverallStep = 0.0f;
  FileBytes = 0.0f;
  CopiedBytes = 0.0f;
  FileBarW = 0.0f;
  std::strcpy(PercentText, "0%");
  FrameDrawn = 0;
  for (int disk = 0; disk < kDisks; ++disk)
    if (!OneDisk(disk)) return;
  RunBar(200, 220, 400, 255);
  Chi(InstallDone, 215, 230, 11, 14);
  BeepFinish();
  dos::getch();
}
