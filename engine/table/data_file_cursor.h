// Pieces shared by the cursor operations of TDataFile (navigation, search,
// clones): the step that ends every cursor operation (change check, record
// under the index cursor made current). Their read bracket is
// ReadBracket<TDataFile> of engine/scope_guards.h.
#pragma once

#include <cstdint>

#include "engine/scope_guards.h"
#include "engine/table/data_file.h"

// Change check, then the record under the index cursor becomes current
// (none when the cursor stands on no record). With readAhead, the records
// physically consecutive to it in direction come into the cache in the same
// read.
TRecord* MakeCursorRecordCurrent(TDataFile& table, bool readAhead, TReadDirection direction);

// After a change of index or range: the cursor reset and put back on the
// record it stood on, which becomes current (see MakeCursorRecordCurrent).
void ResyncCursorRecord(TDataFile& table);

// Puts the cursor exactly on physical record number of this table, whose
// image is record: false, cursor unmoved, when the cursor does not show it.
bool SeekCursorRecord(TDataFile& table, uint32_t number, const uint8_t* record);

// Copies the current record (logical size) into buffer when both exist.
void CopyCurrentRecord(TDataFile& table, uint8_t* buffer);
