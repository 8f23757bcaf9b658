/*
 * Turns engine status codes into readable text and into exceptions. A raise first writes the names
 * involved into the current engine session, then throws with nothing but the code. The text is put
 * together later, when it is asked for, by filling a template's slots from that session. It
 * therefore describes the most recently stored failure, and has to be fetched before another raise
 * or clear replaces the details. Without a session no details are kept, and a raise reports 10758
 * in place of the caller's code.
 */
#include "engine/engine_error.h"

#include <algorithm>
#include <string>

#include "engine/file_session.h"
#include "engine/varnel_engine_error.h"

namespace {

// Texts with slots {file}, {field}, {index} and {message} for the details.
struct MessageText {
  EngineErrorCode code;
  const char* text;
};

// Searched from the top by code, so the order of rows has no effect on the result. Slot names must
// be spelled as GetEngineErrorText compares them, and each slot needs its closing brace, because
// the scan resumes just past it.
constexpr MessageText kMessages[] = {
    {8705, "Beginning of file encountered in data file {file}"},
    {8706, "End of file encountered in data file {file}"},
    {8708, "Key not found in index {index} of data file {file}"},
    {8710, "Record not found in data file {file}"},
    {8711, "End of blob data in data file {file} reached prematurely"},
    {8962, "Data record buffers corrupt in data file {file}"},
    {8963, "BLOB block buffers corrupt in data file {file}"},
    {8965, "Index page buffers corrupt in data file {file}"},
    {9217, "Error reading from data file {file}"},
    {9218, "Error writing to data file {file}"},
    {9220, "Cannot delete data file {file}"},
    {9221, "Error accessing file header information for data file {file}"},
    {9477, "Maximum record size exceeded in data file {file}"},
    {9482, "Too many filters defined for data file {file}"},
    {9487, "Maximum or minimum limits on number of indexes or fields in an index exceeded in data file {file}"},
    {9492, "Maximum or minimum limits on number of fields or field size exceeded in data file {file}"},
    {9494, "Too many blobs opened in data file {file}"},
    {9498, "Too many blob fields or invalid blob block size specified for data file {file}"},
    {9729, "Duplicate key found in index {index} of data file {file}"},
    {9730, "The minimum value has been exceeded for the field {field} in data file {file}"},
    {9731, "The maximum value has been exceeded for the field {field} in data file {file}"},
    {9732, "A value must be provied for the field {field} in data file {file}"},
    {9733, "Restructure of data file {file} was stopped, the data file is unchanged"},
    {9985, "Invalid field number or name {field} specified for data file {file}"},
    {9993, "A primary index is already defined for data file {file} and cannot be added again"},
    {9998, "Invalid blob offset into data file {file} specified"},
    {10000, "Invalid field definition specified for the field {field} in data file {file}"},
    {10006, "Invalid default, min or max validity check, or expression specified for {field} in data file {file}"},
    {10010, "The secondary index name is missing or not specified for data file {file}"},
    {10015, "Password provided for data file {file}is invalid"},
    {10022, "Invalid secondary index name {index} specified for data file {file}"},
    {10023, "Invalid field number {field} specified in index {index} for data file {file}"},
    {10026, "Invalid key size specified in index {index} for data file {file}"},
    {10027, "The secondary index {index} already exists for data file {file}"},
    {10029, "Invalid blob length in data file {file}"},
    {10030, "Invalid blob handle for data file {file} specified"},
    {10031, "Data file {file} is already in use"},
    {10038, "Invalid or duplicate field name {field} specified for data file {file}"},
    {10050, "Invalid filter handle specified for data file {file}"},
    {10051, "Invalid filter expression specified for data file {file}"},
    {10055, "The primary index cannot be removed from data file {file}"},
    {10241, "The data file {file} is already locked by another user"},
    {10242, "Cannot unlock data file or record in data file {file}"},
    {10249, "General lock failure with data file {file}"},
    {10253, "Data file {file} must be opened exclusively"},
    {10258, "Record in data file {file} is in use by another user"},
    {10498, "Insufficient rights to data file {file}, a password is required"},
    {10753, "Invalid blob field {field} specified for data file {file}"},
    {10758, "Varnel engine not initialized"},
    {11010, "Invalid path or file name for data file {file}"},
    {11012, "Too many files open while attempting to open data file {file}"},
    {11013, "Access denied to data file {file}"},
    {11014, "Invalid file handle for data file {file}"},
    {11016, "There is insufficient memory present for data file {file}"},
    {11017, "Invalid length for in-memory data file {file}"},
    {11025, "Data file {file} has been moved"},
    {11047, "An unknown error occurred with data file {file}"},
    {11949, "SQL - {message}"},
    {12035, "Data file {file} is not the correct version"},
    {12292, "Invalid field type specified for index {index} in data file {file}"},
    {15878, "The language driver for data file {file} is not available or installed"},
};

// Goes through the same slot filling as the table's texts, so an unlisted code still names the
// data file.
constexpr const char* kUnknownText = "Unknown error occurred with data file {file}";

// The message is built as a text of at most 255 characters and handed out cut
// to 127.
constexpr size_t kBuildLimit = 255;
constexpr size_t kTextLimit = 127;

// Details are stored as texts of at most 255 characters.
std::string Stored(std::string_view s) { return std::string(s.substr(0, std::min(s.size(), kBuildLimit))); }

// A code with no row, such as 11023, gets the fallback, so the result is never null. It points to
// a literal and stays valid for the whole run.
const char* TemplateOf(EngineErrorCode code) {
  for (const MessageText& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return kUnknownText;
}

// Keeps out within kBuildLimit: with 250 characters present, a piece of 20 adds only its first 5.
// The early return also keeps the unsigned subtraction below from wrapping.
void Append(std::string& out, std::string_view piece) {
  if (out.size() >= kBuildLimit) return;
  out.append(piece.substr(0, std::min(piece.size(), kBuildLimit - out.size())));
}

}  // namespace

// Overwrites all four details, so an empty argument erases the earlier value. The views are
// copied, and the caller's strings need not outlive the call.
void SetEngineErrorInfo(EngineErrorCode code, std::string_view fileName, std::string_view fieldName,
                        std::string_view indexName, std::string_view message) {
  if (code == ec::NotInitialized) return;
  TFileSession* session = CurrentEngineSession();
  if (!session) return;
  session->DataFileName = Stored(fileName);
  session->FieldName = Stored(fieldName);
  session->IndexName = Stored(indexName);
  session->Message = Stored(message);
}

void ClearEngineErrorInfo() {
  TFileSession* session = CurrentEngineSession();
  if (!session) return;
  session->DataFileName.clear();
  session->FieldName.clear();
  session->IndexName.clear();
  session->Message.clear();
}

// Without a session, or for 10758, the slots are filled from an empty set of details and simply
// vanish. With the file detail "orders", code 8710 gives "Record not found in data file orders".
std::string GetEngineErrorText(EngineErrorCode code) {
  static const TFileSession kNoDetails;
  const TFileSession* session = code == ec::NotInitialized ? nullptr : CurrentEngineSession();
  if (!session) session = &kNoDetails;

  std::string out;
  std::string_view rest = TemplateOf(code);
  while (!rest.empty()) {
    const size_t open = rest.find('{');
    // With no slot left, open is npos and this appends the whole remainder before the loop ends.
    Append(out, rest.substr(0, open));
    if (open == std::string_view::npos) break;
    const size_t close = rest.find('}', open);
    // In the text for 8708 the first brace is at 23 and its partner at 29, so the slot is the 5
    // characters from 24, and 30 characters are then dropped.
    const std::string_view slot = rest.substr(open + 1, close - open - 1);
    // An unknown slot name matches none of these tests and adds nothing. Inserted details are not
    // scanned again, so braces inside a file name come out as they are.
    if (slot == "file") Append(out, session->DataFileName);
    if (slot == "field") Append(out, session->FieldName);
    if (slot == "index") Append(out, session->IndexName);
    if (slot == "message") Append(out, session->Message);
    rest.remove_prefix(close + 1);
  }
  if (out.size() > kTextLimit) out.resize(kTextLimit);
  return out;
}

// The arguments must not be views of the session's own detail strings, since those are cleared
// before the new values are copied.
void RaiseEngineError(EngineErrorCode code, std::string_view fileName, std::string_view fieldName,
                      std::string_view indexName, std::string_view message) {
  if (!CurrentEngineSession()) RaiseEngineException(ec::NotInitialized);
  // Needed although the next call overwrites every detail: for 10758 that call returns early, and
  // old names would otherwise remain.
  ClearEngineErrorInfo();
  SetEngineErrorInfo(code, fileName, fieldName, indexName, message);
  RaiseEngineException(code);
}

// Only the file is passed on, so field and index slots come out blank: 9729 raised here reads
// "Duplicate key found in index  of data file ...".
void CheckEngineStatus(EngineErrorCode code, std::string_view fileName) {
  if (code == ec::None) return;
  RaiseEngineError(code, fileName);
}
