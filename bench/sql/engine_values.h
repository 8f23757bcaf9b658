// Reading the engine's rows as a program does: every logical field of a
// record through GetFieldValue, a BLOB opened and its bytes read, each value
// handed to a ValueSink in the canonical form of answer.h.
#pragma once

#include <cstdint>
#include <string>

#include "bench/sql/answer.h"

class TDataFile;

namespace sqlbench {

// The fields of record (a logical record of cursor), field 1 first.
void ReadEngineRow(TDataFile& cursor, uint8_t* record, ValueSink& sink);

// Every row of cursor from its first to its last; orderColumn (lower case,
// may be empty) names the column the order checksum follows.
Answer ReadEngineAnswer(TDataFile& cursor, const std::string& orderColumn);

}  // namespace sqlbench
