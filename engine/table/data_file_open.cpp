// Construction, naming, open and close of a table, and the header lock.
#include <cstring>
#include <exception>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/index/index_file.h"
#include "engine/table/table_definition.h"
#include "engine/text_utils.h"
#include "engine/repair/table_swap.h"
#include "engine/scope_guards.h"
#include "platform/file_system.h"
#include "platform/tick.h"

TDataFile::TDataFile(void* owner)
    : owner_(owner),
      indexFile_(std::make_unique<TIndexFile>(this)),
      blobFile_(std::make_unique<TBlobFile>(this)) {}

TDataFile::~TDataFile() {
  Quietly([this] { Close(); });  // the files are closed by CloseFiles below
  CloseFiles();
  lockedRecords_.clear();
}

std::string TDataFile::GetFullFileName(const std::string& name) const {
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return ".DAT";
  std::string full = name.substr(first, name.find_last_not_of(' ') - first + 1);
  size_t dot = full.rfind('.');
  size_t sep = full.find_last_of("\\:/");
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    std::string ext = full.substr(dot);
    for (char& c : ext) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (ext == ".DAT") return full;
    full.erase(dot);
  }
  return full + ".DAT";
}

void TDataFile::ClearOpenState() {
  headersReadAt_.reset();
  headerLocked_ = false;
  tableLocked_ = false;
  recordSize_ = 0;
  readAheadLimit_ = 0;
  calculatedAreaSize_ = 0;
  hasValidity_ = hasDefaults_ = hasCalculated_ = false;
  physicalFields_.clear();
  logicalFields_.clear();
  hiddenFields_.clear();
  nestedRecordLocks_.clear();
  rememberedKey_.clear();
  readDepth_ = blobReadDepth_ = 0;
  readLockTaken_ = blobReadLockTaken_ = false;
}

void TDataFile::CloseFiles() {
  if (blobFile_) blobFile_->Close();
  if (indexFile_) indexFile_->Close();
  physicalFields_.clear();
  logicalFields_.clear();
  cache_.Clear();
  TFileHandler::Close();
}

void TDataFile::Open() {
  if (open_) return;
  ClearOpenState();
  if (!inMemory_) CompleteTableSwap(fileName_);  // a rebuild a crash cut short
  TFileHandler::Open();
  try {
    OpenWithJournalLook();
  } catch (...) {
    // A table that fails to open is closed again without writing anything.
    CloseFiles();
    ClearOpenState();
    throw;
  }
  AttachJournal();
}

void TDataFile::OpenContents() {
  {
    // The header and the descriptors behind it (those of up to ten
    // fields) in one read. Only an exclusive open changes descriptors, and
    // this open keeps those out.
    ReadWindowScope window(*this, 0, ReadWindowScope::kBytes);
    ReadHeader();
    if (NeedsNoLocks()) headerLocked_ = true;
    CheckLayout();
    recordSize_ = header_.recordSize;
    calculatedAreaSize_ = header_.calculatedAreaSize;
    SetReadAheadLimit();
    if (header_.languageId != 0) Raise(ec::LanguageNotAvailable);
    if (IsEncrypted()) {
      const std::string password = GetPassword();
      while (!GetEngineSession()->HasPassword(password)) {
        if (!DoPassword()) Raise(ec::PasswordRequired);
      }
    }
    ReadFieldDescs();
  }
  CheckRecordLayout();
  ResetLogicalFields();
  TrimCache();
  if (!indexFile_->IsOpen()) indexFile_->Follow(*this);  // a shared open's look opened it
  indexFile_->Open();
  if (HasBlobFields()) {
    blobFile_->Follow(*this);
    blobFile_->Open();
  }
}

void TDataFile::Close() {
  if (!open_) return;
  std::exception_ptr failure;
  try {
    if (exclusive_ && !readOnly_) Flush();
    journal_.Finish();
  } catch (...) {
    failure = std::current_exception();
  }
  // A journal left by a failed flush stays for the next open to play back.
  journal_.Abandon();
  // An exclusive table is alone: its empty journal goes (shared writers may
  // still hold theirs open).
  if (!failure && exclusive_ && !journal_.Path().empty() && platform::SizeExactly(journal_.Path()) == 0)
    platform::RemoveExactly(journal_.Path());
  journal_.SetArmed(false);
  try {
    if (tableLocked_) {
      UnlockTable();
    } else {
      UnlockAllRecords();
    }
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  CloseFiles();
  ClearOpenState();
  passwordRequest_ = nullptr;
  if (failure) std::rethrow_exception(failure);
  if (Temporary) DeleteTable();
}

void TDataFile::DeleteTable() {
  TFileHandler::DeleteFile();
  if (!inMemory_) platform::RemoveExactly(platform::ChangeFileExt(platform::ResolvePath(fileName_), kJournalExtension));
  indexFile_->SetInMemory(inMemory_);
  indexFile_->SetFileName(fileName_);
  indexFile_->DeleteFile();
  blobFile_->SetInMemory(inMemory_);
  blobFile_->SetFileName(fileName_);
  if (blobFile_->FileExists()) blobFile_->DeleteFile();
}

void TDataFile::CreateFile() {
  // "T/" would make a file named ".DAT".
  if (ExtractTableName(fileName_).empty()) Raise(ec::InvalidPath);
  TFileHandler::CreateFile();
  journal_.SetArmed(false);
  if (!inMemory_) platform::RemoveExactly(platform::ChangeFileExt(file_.path(), kJournalExtension));
  header_.version = kDataFileVersion;
  header_.freeHead = 0;
  header_.nextRecordNumber = 1;
  header_.lastRecordId = 0;
  indexFile_->Follow(*this);
  indexFile_->CreateFile();
  if (HasBlobFields()) {
    blobFile_->Follow(*this);
    blobFile_->CreateFile();
  }
}

void TDataFile::LockHeader() {
  for (int failures = 0;; ++failures) {
    if (LockBytes(kHeaderLockOffset, 1, true)) return;
    if (failures >= kHeaderLockRetries) Raise(ec::LockFailure);
    platform::Sleep(10);
  }
}

void TDataFile::UnlockHeader() {
  if (NeedsNoLocks()) return;
  if (!LockBytes(kHeaderLockOffset, 1, false)) Raise(ec::CannotUnlock);
  headerLocked_ = false;
}

void TDataFile::CheckRecordLayout() {
  if (Repairing) return;
  // The header must describe exactly the records its descriptors lay out.
  const RecordLayout layout = ComputeRecordLayout(physicalFields_);
  if (header_.fieldCount == 0 || layout.recordSize != header_.recordSize ||
      layout.blobFieldCount != header_.blobFieldCount)
    Raise(ec::RecordsCorrupt);
}

bool TDataFile::DoPassword() { return passwordRequest_ ? passwordRequest_() : false; }

std::string TDataFile::GetPassword() const {
  if (!IsEncrypted()) return {};
  return CipherHeaderText(header_.password);
}
