// TIndexFile: key maintenance on the selected index and index definitions.
#include "engine/engine_error.h"
#include "engine/format/field_descriptor.h"
#include "engine/format/field_types.h"
#include "engine/index/index_file.h"
#include "engine/text_utils.h"
#include "platform/win1252.h"

// Looks up, inserts, replaces and removes keys in the index tree of the selected slot, and defines
// new indexes in the header. Key operations go through Tree(), which is built from the current
// selection, so the right index must be selected first. Inserting does not call CheckUniqueKey; a
// caller that needs the duplicate check runs it beforehand. Defining an index fills a header slot
// in memory, drops the range and leaves the new index selected; writing the header is a separate
// step.
bool TIndexFile::KeyExists(const uint8_t* key) { return Tree().KeyExists(key); }

// Slot 0 counts as unique whatever its flag says; other slots follow selUnique_, so a duplicate in
// a non-unique index passes without a lookup.
void TIndexFile::CheckUniqueKey(const uint8_t* key) {
  if ((selected_ == 0 || selUnique_) && KeyExists(key)) RaiseIndexError(ec::DuplicateKey);
}

void TIndexFile::InsertKeyIntoTree(const uint8_t* key, uint32_t recordNumber) {
  Tree().InsertKey(key, recordNumber);
}

void TIndexFile::RemoveKeyFromTree(const uint8_t* key) { Tree().RemoveKey(key); }

void TIndexFile::InsertKey(const uint8_t* key, uint32_t recordNumber) {
  InsertKeyIntoTree(key, recordNumber);
}

void TIndexFile::UpdateKey(const uint8_t* oldKey, const uint8_t* newKey, uint32_t recordNumber) {
  IndexTree tree = Tree();
  // Checked before anything is removed, so a missing old key raises with the tree unchanged.
  if (!tree.KeyExists(oldKey)) RaiseIndexError(ec::KeyNotFound);
  tree.RemoveKey(oldKey);
  tree.InsertKey(newKey, recordNumber);
}

void TIndexFile::DeleteKey(const uint8_t* key) { RemoveKeyFromTree(key); }

// Returns 0 for no fields and 1 for several, even when unique. One field gives 1 only for a
// non-unique string key: a unique string or a non-string field gives 0.
uint8_t TIndexFile::ChooseLeafCompression(uint8_t fieldCount, const uint16_t* fieldNumbers,
                                          bool unique) const {
  if (fieldCount == 0) return 0;
  if (fieldCount > 1) return 1;
  const FieldDescriptor& first = owner_->GetIndexFieldDesc(fieldNumbers[0]);
  return (unique || first.type != fcString) ? 0 : 1;
}

namespace {

void FillDescriptor(IndexDescriptor& d, uint16_t keyLength, uint8_t fieldCount, bool descending,
                    bool caseInsensitive, const uint16_t* fieldNumbers, const uint8_t* descendingFlags) {
  d.keyLength = keyLength;
  d.descending = descending ? 1 : 0;
  d.caseInsensitive = caseInsensitive ? 1 : 0;
  d.fieldCount = fieldCount;
  // Copies the full arrays, not just fieldCount entries, so both pointers must reach
  // kMaxIndexKeyFields elements.
  for (int i = 0; i < kMaxIndexKeyFields; ++i) {
    d.fieldNumbers[i] = fieldNumbers[i];
    d.fieldDescending[i] = descendingFlags[i];
  }
}

}  // namespace

void TIndexFile::DefinePrimaryIndex(uint16_t keyLength, uint8_t fieldCount, bool descending,
                                    bool caseInsensitive, bool /*unique*/, const uint16_t* fieldNumbers,
                                    const uint8_t* descendingFlags) {
  if (!exclusive_) Raise(ec::NeedsExclusive);
  // A key length above zero marks the primary index as defined.
  if (header_.slots[0].keyLength > 0) RaiseEngineError(ec::PrimaryIndexExists, fileName_, {}, "Primary");
  if (fieldCount > kMaxIndexKeyFields) RaiseEngineError(ec::IndexLimits, fileName_, {}, "Primary");
  for (int i = 0; i < fieldCount; ++i)
    if (owner_->GetIndexFieldDesc(fieldNumbers[i]).type == fcBlob)
      RaiseEngineError(ec::InvalidIndexFieldType, fileName_, {}, "Primary");
  // The checks are all behind us here, so a refused definition leaves the slot as it was.
  IndexDescriptor& d = header_.slots[0];
  d.name.clear();
  FillDescriptor(d, keyLength, fieldCount, descending, caseInsensitive, fieldNumbers, descendingFlags);
  d.unique = 1;
  d.leafCompression = ChooseLeafCompression(fieldCount, fieldNumbers, true);
  ResetRange();
  SelectIndex(0);
  LoadSelectedDescriptor();  // also when slot 0 was selected already
}

void TIndexFile::AddIndex(const std::string& name, uint16_t keyLength, uint8_t fieldCount,
                          bool descending, bool caseInsensitive, bool unique,
                          const uint16_t* fieldNumbers, const uint8_t* descendingFlags) {
  if (!exclusive_) Raise(ec::NeedsExclusive);
  // The name as it will be stored: trimmed, at most 30 characters.
  const std::string stored = TrimChar(name, ' ').substr(0, kIndexNameMax);
  if (header_.indexCount >= kMaxSecondaryIndexes) RaiseEngineError(ec::IndexLimits, fileName_, {}, name);
  // Secondary and primary key fields share one limit: beside a three-field primary index, a
  // secondary may have at most kMaxIndexKeyFields - 3.
  if (fieldCount + header_.slots[0].fieldCount > kMaxIndexKeyFields)
    RaiseEngineError(ec::IndexLimits, fileName_, {}, name);
  if (name.empty()) RaiseEngineError(ec::IndexNameMissing, fileName_);
  if (!IsCharAlpha(name[0])) RaiseEngineError(ec::InvalidIndexName, fileName_, {}, name);
  // Compares shortened names without regard to case, so two long names that differ only past the
  // limit clash.
  for (int s = 1; s <= header_.indexCount; ++s)
    if (AnsiCompareText(TrimChar(header_.slots[s].name, ' '), stored) == 0)
      RaiseEngineError(ec::IndexExists, fileName_, {}, name);
  for (int i = 0; i < fieldCount; ++i)
    if (owner_->GetIndexFieldDesc(fieldNumbers[i]).type == fcBlob)
      RaiseEngineError(ec::InvalidIndexFieldType, fileName_, {}, name);
  // Defined slots stay contiguous: with two secondary indexes, the new one takes slot 3.
  const uint8_t slot = static_cast<uint8_t>(header_.indexCount + 1);
  IndexDescriptor& d = header_.slots[slot];
  d.name = name.substr(0, kIndexNameMax);
  FillDescriptor(d, keyLength, fieldCount, descending, caseInsensitive, fieldNumbers, descendingFlags);
  d.unique = unique ? 1 : 0;
  d.leafCompression = ChooseLeafCompression(fieldCount, fieldNumbers, unique);
  header_.indexCount = slot;
  // The cache bounds depend on indexCount, so they are set again once it has grown.
  SizePageCache();
  ResetRange();
  SelectIndex(slot);
  LoadSelectedDescriptor();
}
