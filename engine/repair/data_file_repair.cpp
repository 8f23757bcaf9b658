// TDataFile::RepairTable: the preconditions, the repair flag and the open and
// close around a TableRepair.
#include "engine/table/data_file.h"
#include "engine/repair/data_file_repair.h"
#include "engine/engine_error.h"
#include "engine/scope_guards.h"

namespace {

// Sets a flag for the life of the scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TDataFile::DoRepairProgress(int32_t currentRecord, uint16_t percentDone) {
  if (OnRepairProgress) OnRepairProgress(this, currentRecord, percentDone);
}

void TDataFile::RepairTable() {
  if (inMemory_) return;
  if (open_) Raise(ec::AlreadyInUse);
  if (!exclusive_) Raise(ec::NeedsExclusive);
  if (readOnly_) Raise(ec::AccessDenied);
  FlagScope repairing(Repairing);
  Open();  // a failed open closes again without writing
  TableRepair repair(*this);
  try {
    // A file read-only on disk opens read-only: nothing could be mended.
    if (readOnly_) Raise(ec::AccessDenied);
    repair.Plan();
  } catch (...) {
    // Refused before any change: the files stay exactly as they were.
    CloseFiles();
    ClearOpenState();
    passwordRequest_ = nullptr;
    throw;
  }
  // Whatever was mended so far is written; the first error is the one reported.
  QuietClose close([this] { Close(); });
  repair.Apply();
  close.Close();
}
