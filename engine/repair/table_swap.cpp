// The swap protocol of table_swap.h.
#include "engine/repair/table_swap.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace {

TableSwapHook& Hook() {
  static TableSwapHook hook;
  return hook;
}

void Step(const char* name) {
  if (Hook()) Hook()(name);
}

constexpr uint8_t kMarkerMagic[4] = {'R', 'S', 'W', 'P'};
constexpr uint8_t kMarkerVersion = 1;
constexpr uint8_t kRemoveOldBlobFile = 1;  // the rebuilt table has no ".BLB"
constexpr int kMarkerSize = 8;

// The names of one table's files and of the swap's own files.
struct SwapNames {
  explicit SwapNames(const std::string& dataFile) {
    data = dataFile;
    index = platform::ChangeFileExt(dataFile, ".IDX");
    blob = platform::ChangeFileExt(dataFile, ".BLB");
    for (int k = 0; k < 3; ++k) {
      static const char* const kStaged[3] = {".DNW", ".INW", ".BNW"};
      static const char* const kLinked[3] = {".DBT", ".IBT", ".BBT"};
      static const char* const kBackup[3] = {".DBK", ".IBK", ".BBK"};
      staged[k] = platform::ChangeFileExt(dataFile, kStaged[k]);
      linked[k] = platform::ChangeFileExt(dataFile, kLinked[k]);
      backup[k] = platform::ChangeFileExt(dataFile, kBackup[k]);
    }
    marker = platform::ChangeFileExt(dataFile, ".SWP");
    markerDraft = platform::ChangeFileExt(dataFile, ".SWT");
    directory = platform::ExtractFileDir(platform::ResolvePath(dataFile));
  }
  const std::string& Live(int k) const { return k == 0 ? data : k == 1 ? index : blob; }

  std::string data, index, blob;
  std::string staged[3], linked[3], backup[3];  // data, index, BLOB
  std::string marker, markerDraft, directory;
};

constexpr int kData = 0, kIndex = 1, kBlob = 2;

// Failure of one step: the errno, or 0 with nothing to report.
struct SwapFailure {
  int error;
};

void Check(int rc) {
  if (rc != 0) throw SwapFailure{rc};
}

void RemoveIfThere(const std::string& path) {
  if (platform::FileExists(path)) Check(platform::DeleteFile(path));
}

void QuietlyRemove(const std::string& path) {
  if (platform::FileExists(path)) platform::DeleteFile(path);
}

// A second name for a live file: a hard link, or else a durable copy.
void KeepSecondName(const std::string& live, const std::string& second) {
  RemoveIfThere(second);
  if (platform::LinkFile(live, second) == 0) return;
  Check(platform::CopyFile(live, second));
  Check(platform::SyncFile(second));
}

void WriteMarker(const SwapNames& n, uint8_t flags) {
  uint8_t image[kMarkerSize] = {};
  std::memcpy(image, kMarkerMagic, sizeof kMarkerMagic);
  image[4] = kMarkerVersion;
  image[5] = flags;
  {
    platform::File draft;
    Check(draft.Create(n.markerDraft));
    size_t done = 0;
    Check(draft.WriteAt(0, image, sizeof image, &done));
    Check(draft.Sync());
  }
  Check(platform::ReplaceFile(n.markerDraft, n.marker));
}

// The marker's flags; an unreadable one gives 0, which removes nothing.
uint8_t ReadMarkerFlags(const SwapNames& n) {
  platform::File marker;
  if (marker.Open(n.marker, false, false) != 0) return 0;
  uint8_t image[kMarkerSize] = {};
  size_t done = 0;
  if (marker.ReadAt(0, image, sizeof image, &done) != 0 || done != sizeof image) return 0;
  if (std::memcmp(image, kMarkerMagic, sizeof kMarkerMagic) != 0 || image[4] != kMarkerVersion) return 0;
  return image[5];
}

// Everything after the marker; each step skips what an earlier run did.
void RollForward(const SwapNames& n, uint8_t flags) {
  if (platform::FileExists(n.staged[kBlob])) {
    Check(platform::ReplaceFile(n.staged[kBlob], n.blob));
    Step("replaced BLOB file");
  } else if ((flags & kRemoveOldBlobFile) && platform::FileExists(n.staged[kData]) &&
             platform::FileExists(n.blob)) {
    // The rebuilt table has no BLOB file: the old one lives on as backup.
    // (Once the data file is replaced this step lies behind us.)
    Check(platform::DeleteFile(n.blob));
    Check(platform::SyncDirectory(n.directory));
    Step("removed BLOB file");
  }
  for (int k : {kIndex, kData}) {
    if (!platform::FileExists(n.staged[k])) continue;
    Check(platform::ReplaceFile(n.staged[k], n.Live(k)));
    Step(k == kIndex ? "replaced index file" : "replaced data file");
  }
  for (int k : {kData, kIndex, kBlob}) {
    if (!platform::FileExists(n.linked[k])) continue;
    Check(platform::ReplaceFile(n.linked[k], n.backup[k]));
    Step("kept backup");
  }
  Check(platform::DeleteFile(n.marker));
  Check(platform::SyncDirectory(n.directory));
  Step("removed marker");
}

// Before the marker: takes back every step made so far. The marker goes
// first, so that a crash in here leaves nothing to roll forward.
void Abandon(const SwapNames& n, const std::string (&rebuilt)[3]) {
  QuietlyRemove(n.marker);
  QuietlyRemove(n.markerDraft);
  platform::SyncDirectory(n.directory);
  for (int k = 0; k < 3; ++k) {
    QuietlyRemove(n.staged[k]);
    QuietlyRemove(n.linked[k]);
    QuietlyRemove(rebuilt[k]);
  }
  platform::SyncDirectory(n.directory);
}

}  // namespace

void SetTableSwapHook(TableSwapHook hook) { Hook() = std::move(hook); }

void SwapInRebuiltTable(const std::string& dataFile, const std::string& newDataFile, bool oldHasBlobFile) {
  const SwapNames n(dataFile);
  const std::string rebuilt[3] = {newDataFile, platform::ChangeFileExt(newDataFile, ".IDX"),
                                  platform::ChangeFileExt(newDataFile, ".BLB")};
  const bool newHasBlobFile = platform::FileExists(rebuilt[kBlob]);
  try {
    // A swap left unfinished by a crash comes first.
    CompleteTableSwap(dataFile);
  } catch (...) {
    for (const std::string& f : rebuilt) QuietlyRemove(f);
    throw;
  }
  bool marked = false;
  try {
    for (int k = 0; k < 3; ++k) {
      if (k == kBlob && !newHasBlobFile) continue;
      RemoveIfThere(n.staged[k]);  // left by an abandoned swap
      // Across file systems this copies (forced to disk) and deletes.
      Check(platform::RenameFile(rebuilt[k], n.staged[k]));
      Check(platform::SyncFile(n.staged[k]));
    }
    Check(platform::SyncDirectory(n.directory));
    Step("staged");
    KeepSecondName(n.data, n.linked[kData]);
    KeepSecondName(n.index, n.linked[kIndex]);
    if (oldHasBlobFile && platform::FileExists(n.blob)) KeepSecondName(n.blob, n.linked[kBlob]);
    Check(platform::SyncDirectory(n.directory));
    Step("linked backups");
    const uint8_t flags = newHasBlobFile ? 0 : kRemoveOldBlobFile;
    WriteMarker(n, flags);
    marked = true;
    Step("marked");
    RollForward(n, flags);
  } catch (...) {
    if (!marked) Abandon(n, rebuilt);
    try {
      throw;
    } catch (const SwapFailure&) {
      RaiseEngineError(ec::UnknownError, dataFile);
    }
  }
}

void CompleteTableSwap(const std::string& dataFile) {
  const SwapNames n(dataFile);
  if (!platform::FileExists(n.marker)) return;
  try {
    RollForward(n, ReadMarkerFlags(n));
  } catch (const SwapFailure&) {
    RaiseEngineError(ec::UnknownError, dataFile);
  }
}

bool TableExists(const std::string& dataFile) {
  TDataFile probe;
  const std::string name = probe.GetFullFileName(dataFile);
  CompleteTableSwap(name);
  return platform::FileExists(name);
}
