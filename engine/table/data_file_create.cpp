// Creating, deleting, renaming and emptying a table's files.
#include <exception>
#include <string>

#include "engine/blob/blob_file.h"
#include "engine/table/data_file.h"
#include "engine/engine_error.h"
#include "engine/file_session.h"
#include "engine/index/index_file.h"
#include "engine/scope_guards.h"
#include "engine/table/table_definition.h"
#include "engine/text_utils.h"
#include "platform/file.h"
#include "platform/file_system.h"

// Checks table definitions and creates, renames and empties a table as one unit made of a data
// file, an index file and, where present, a BLOB file. The validators hand over to free functions,
// where the leading :: is needed because the member names hide them. Creating starts from a closed
// table, validates first, writes the data file, reopens it to define the indexes and ends closed.
// Renaming also needs a closed table, while emptying works on an open one. Creating and renaming
// undo their file changes on failure and rethrow the error.
bool TDataFile::IsValidValueText(const std::string& text, FieldTypeCode type) {
  return ::IsValidValueText(text, type);
}

void TDataFile::ValidateFieldDefs(bool assignOffsets, std::vector<FieldDescriptor>& fieldDefs) {
  ::ValidateFieldDefs(fileName_, assignOffsets, fieldDefs);
}

void TDataFile::ValidateIndexDefs(uint16_t languageId, uint16_t /*sortId*/,
                                  const std::vector<FieldDescriptor>& fieldDefs,
                                  std::vector<IndexDescriptor>& indexDefs) {
  ::ValidateIndexDefs(fileName_, languageId, fieldDefs, indexDefs);
}

void TDataFile::ValidateTableDefinition(uint16_t languageId, uint16_t sortId, bool encrypted,
                                        const std::string& password, uint16_t blobBlockSize,
                                        std::vector<FieldDescriptor>& fieldDefs,
                                        std::vector<IndexDescriptor>& indexDefs) {
  ::ValidateTableDefinition(fileName_, languageId, sortId, encrypted, password, blobBlockSize,
                            fieldDefs, indexDefs);
}

void TDataFile::CreateTable(uint16_t languageId, uint16_t sortId, uint16_t userWord1,
                            uint16_t userWord2, bool encrypted, const std::string& password,
                            const std::string& description, uint16_t blobBlockSize,
                            std::vector<FieldDescriptor>& fieldDefs,
                            std::vector<IndexDescriptor>& indexDefs) {
  if (!exclusive_) Raise(ec::NeedsExclusive);
  if (readOnly_) Raise(ec::AccessDenied);
  if (open_) Raise(ec::AlreadyInUse);
  // Every definition error is found here, before any file is touched.
  ValidateTableDefinition(languageId, sortId, encrypted, password, blobBlockSize, fieldDefs, indexDefs);
  // Computed after validation, which takes the field list by non-const reference and so may have
  // altered it.
  const RecordLayout layout = ComputeRecordLayout(fieldDefs);

  DataHeader h;
  h.languageId = languageId;
  h.sortId = sortId;
  h.userWord1 = userWord1;
  h.userWord2 = userWord2;
  h.encrypted = encrypted ? 1 : 0;
  // Cut before it is enciphered, so the length limit applies to the plain text; a shorter
  // description stays whole.
  const std::string text = description.substr(0, kDescriptionLength);
  h.password = encrypted ? CipherHeaderText(password) : std::string();
  h.description = encrypted ? CipherHeaderText(text) : text;
  h.fieldCount = static_cast<uint16_t>(fieldDefs.size());
  h.blobFieldCount = static_cast<uint16_t>(layout.blobFieldCount);
  h.blobBlockSize = blobBlockSize;
  // Replaced as a whole, so no value of a table opened earlier through this object gets into the
  // new header.
  header_ = h;

  // Lives until the function ends, so it spans the close and reopen below.
  SessionPassword passwordScope(encrypted ? password : std::string());
  // Tells the cleanup whether the files are ours. When CreateFile fails without opening the data
  // file this stays false, and nothing on disk is deleted.
  bool created = false;
  try {
    try {
      CreateFile();
    } catch (...) {
      created = open_;  // the data file exists once it is open
      throw;
    }
    created = true;
    if (!HasBlobFields()) {
      // A BLOB file of an earlier table of this name would be read as ours later.
      blobFile_->Follow(*this);
      if (blobFile_->FileExists()) blobFile_->DeleteFile();
    }
    physicalFields_ = fieldDefs;
    recordSize_ = static_cast<uint16_t>(layout.recordSize);
    calculatedAreaSize_ = static_cast<uint16_t>(layout.calculatedAreaSize);
    header_.changeCounter = 0;
    header_.recordSize = recordSize_;
    header_.calculatedAreaSize = calculatedAreaSize_;
    WriteHeader();
    WriteFieldDescs();
    Close();
    Open();
    // Flush writes no before-images to disk while disarmed; a failure here is undone by deleting
    // the files.
    journal_.SetArmed(false);  // a table being made has no state to go back to
    // Entry 0 is the primary index, so the list must not be empty here. Three definitions give one
    // DefinePrimaryIndex call and two AddIndex calls.
    const IndexDescriptor& primary = indexDefs[0];
    indexFile_->DefinePrimaryIndex(primary.keyLength, primary.fieldCount, primary.descending != 0,
                                   primary.caseInsensitive != 0, true, primary.fieldNumbers.data(),
                                   primary.fieldDescending.data());
    for (size_t n = 1; n < indexDefs.size(); ++n) {
      const IndexDescriptor& d = indexDefs[n];
      indexFile_->AddIndex(d.name, d.keyLength, d.fieldCount, d.descending != 0, d.caseInsensitive != 0,
                           d.unique != 0, d.fieldNumbers.data(), d.fieldDescending.data());
    }
    CloseTable();
  } catch (...) {
    // Files are closed before they are deleted. Separate Quietly calls let the later steps run
    // when one fails, and keep the original error for the rethrow.
    Quietly([&] { Close(); });
    CloseFiles();
    ClearOpenState();
    if (created) {
      Quietly([&] { TFileHandler::DeleteFile(); });
      if (!journal_.Path().empty()) platform::RemoveExactly(journal_.Path());
      Quietly([&] {
        indexFile_->Follow(*this);
        indexFile_->DeleteFile();
      });
      Quietly([&] {
        blobFile_->Follow(*this);
        if (blobFile_->FileExists()) blobFile_->DeleteFile();
      });
    }
    throw;
  }
}

void TDataFile::RenameTable(const std::string& newName) {
  if (open_) Raise(ec::AlreadyInUse);
  // A journal left by a dead writer is played back by an open of its own.
  if (!inMemory_ &&
      platform::ExistsExactly(platform::ChangeFileExt(platform::ResolvePath(fileName_), kJournalExtension))) {
    // The journal's path comes from the table's name, so it has to be played back before the name
    // changes.
    TDataFile alone;
    alone.SetExclusive(true);
    alone.SetFileName(fileName_);
    alone.Open();
    alone.Close();
  }
  const std::string oldName = fileName_;
  const std::string dataTarget = GetFullFileName(newName);
  if (ExtractTableName(dataTarget).empty()) RaiseEngineError(ec::InvalidPath, dataTarget);
  TFileHandler* files[3] = {this, indexFile_.get(), blobFile_.get()};
  for (int i = 1; i < 3; ++i) {
    files[i]->SetInMemory(inMemory_);
    files[i]->SetFileName(oldName);
  }
  // Asked while the handler still has the old name. The BLOB file is last in the array, so a count
  // of 2 simply leaves it out.
  const bool hasBlobFile = blobFile_->FileExists();
  const int count = hasBlobFile ? 3 : 2;
  // Every target free and every source closed before the first rename.
  for (int i = 0; i < count; ++i) {
    const std::string source = files[i]->FileName();
    files[i]->SetFileName(dataTarget);
    // The handler takes the target name just for this test. A change of case alone, such as Orders
    // to orders, may find the source itself and does not count as taken.
    const bool taken = files[i]->FileExists() && !platform::SameNameIgnoringCase(source, files[i]->FileName());
    files[i]->SetFileName(i == 0 ? oldName : source);
    if (taken) Raise(ec::UnknownError);
    if (!inMemory_) {
      platform::File probe;
      if (probe.Open(source, false, true) != 0) Raise(ec::UnknownError);
    }
  }
  // Counts completed renames: if the second one throws, done is 1 and only the data file is
  // renamed back.
  int done = 0;
  try {
    for (; done < count; ++done) files[done]->RenameFile(dataTarget);
  } catch (...) {
    // Undo the renames made so far, the last first.
    while (done-- > 0) {
      Quietly([&] { files[done]->RenameFile(oldName); });
    }
    fileName_ = oldName;
    throw;
  }
}

void TDataFile::EmptyTable() {
  if (!open_) return;
  if (!exclusive_) Raise(ec::NeedsExclusive);
  if (readOnly_) Raise(ec::AccessDenied);
  TruncateData();
  // Cached pages describe the old contents, so they are dropped before the file is emptied.
  indexFile_->ClearPageCache();
  indexFile_->EmptyFile();
  if (HasBlobFields() && blobFile_->IsOpen()) {
    blobFile_->ClearBlockCache();
    blobFile_->EmptyFile();
  }
  ResetCursor();
  indexFile_->First();
  // No record is left for the cursor to stand on.
  SetCurrentRecord(nullptr);
}
