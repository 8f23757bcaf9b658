// The lines a table repair writes to its log, one per fix.
#pragma once

#include <cstdint>
#include <string>

namespace repair_log {

// Queued by PlanFields and written only by ApplyLayout, so a plan that raises logs nothing. An
// auto-increment field's offset is corrected without this line.
inline std::string FieldOffset(const std::string& field) {
  return "Invalid field offset for field " + field + " in data file header, error fixed";
}
inline std::string FieldNumber(const std::string& field) {
  return "Invalid field number for field " + field + " in data file header, error fixed";
}
inline std::string RecordLength() { return "Invalid physical record length in data file header, error fixed"; }
// Only the partial tail is cut: with 100-byte records and a 250-byte area, two records stay and
// the last 50 bytes go.
inline std::string RecordAlignment() {
  return "Physical records not aligned on even record size boundaries, error fixed";
}
inline std::string RecordCount() { return "Physical record count not correct, error fixed"; }
inline std::string BlobCount() { return "Invalid BLOB field count in data file header, error fixed"; }
// Logged only when neither the fields nor the header count any BLOB; otherwise a bad size raises,
// since the blocks could not be found.
inline std::string BlockSize() { return "Invalid BLOB block size in data file header, error fixed"; }
inline std::string BlockAlignment() {
  return "BLOB blocks not aligned on even block size boundaries, error fixed";
}
inline std::string BlobOffset(uint32_t record) {
  return "Invalid BLOB offset into BLOB file for physical record # " + std::to_string(record) +
         ", error fixed";
}
// what opens the sentence and must not be null, because std::string is built from it.
inline std::string BadPointer(const char* what, uint32_t record) {
  return std::string(what) + " intra-block pointer in BLOB file for physical record # " +
         std::to_string(record) + ", error fixed";
}
inline std::string SizeMismatch(uint32_t record) {
  return "BLOB size mismatch in BLOB file for physical record # " + std::to_string(record) +
         ", error fixed";
}
// For a live record whose key duplicates one already filed: the earlier record wins.
inline std::string RebuildFailure(uint32_t record) {
  return "Error rebuilding index keys for physical record # " + std::to_string(record) +
         ", error fixed but physical record deleted";
}
inline std::string NonFiniteValue(const std::string& field, uint32_t record) {
  return "Invalid floating point value for field " + field + " in physical record # " + std::to_string(record) +
         ", error fixed but value set to NULL";
}
// An empty name stands for the primary index.
inline std::string IndexDefinition(const std::string& index) {
  return "Invalid key definition for " + (index.empty() ? std::string("primary index") : "index " + index) +
         " in index file header, error fixed";
}
// Needs no primary wording: only slots above 0 are dropped.
inline std::string IndexDropped(const std::string& index) {
  return "Invalid key definition for index " + index + " in index file header, error fixed but index deleted";
}
inline std::string IndexFileRebuilt(const std::string& file) {
  return "Damaged index file " + file + " rebuilt, error fixed";
}
// Logged once, after the record pass, when the header's last ID was below the highest one found.
inline std::string RecordId() { return "Invalid next available record ID (auto-increment), error fixed"; }
// The first holder keeps its ID; later ones get a new ID and this line. A record with ID 0 is
// numbered silently.
inline std::string DuplicateRecordId(uint32_t record) {
  return "Duplicate record ID for physical record # " + std::to_string(record) + ", error fixed";
}

}  // namespace repair_log
