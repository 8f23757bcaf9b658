// The engine side of the table component's maintenance calls. Each runs on a
// temporary cursor made by NewMaintenanceCursor and leaves it closed, with no
// event or password callback attached, whatever happens. The component keeps
// its own checks (closed table, database use) around them.
//
//   auto cursor = NewMaintenanceCursor(this, settings);
//   CreateTableFiles(*cursor, FieldDefs, IndexDefs);
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "classlib/dataset/field_def.h"
#include "classlib/dataset/index_def.h"
#include "engine/table/data_file.h"
#include "engine/repair/restructure_events.h"

class TRestructureFieldDefs;

struct TMaintenanceCursorSettings {
  std::string FileName;  // directory and table name, used whole
  bool InMemory = false;
  uint8_t LockRetryCount = 15;
  uint16_t LockWaitTime = 100;  // milliseconds
};

// A closed, exclusive, writable cursor for FileName; Owner is only
// remembered by the engine (the table component).
std::unique_ptr<TDataFile> NewMaintenanceCursor(void* Owner, const TMaintenanceCursorSettings& Settings);

// New table files from the definitions (language 0, sort 0, user words 1
// and 0, not encrypted, no password or description, BLOB blocks of 512).
// Definition errors are raised before the engine is called.
void CreateTableFiles(TDataFile& Cursor, const TFieldDefs& FieldDefs, const TIndexDefs& IndexDefs);

// Opens the closed table (Password attached only around the open), cuts it
// back to no records and closes it.
void EmptyTableFiles(TDataFile& Cursor, const TPasswordRequestEvent& Password);

// Repairs the closed table; OnProgress receives Cursor as sender.
void RepairTableFiles(TDataFile& Cursor, const TPasswordRequestEvent& Password,
                      const TProgressEvent& OnProgress);

// The header values of a restructure, passed through to the engine.
struct TRestructureOptions {
  uint16_t LanguageID = 0;
  uint16_t SortID = 0;
  uint16_t UserWord1 = 1;
  uint16_t UserWord2 = 0;
  bool Encrypted = false;
  std::string Password;
  std::string Description;
  uint16_t BlobBlockSize = 512;
};

// Brings the closed table to Definitions and IndexDefs; the events receive
// Cursor as sender. A rebuild stopped through OnDataLost raises 9733.
void RestructureTableFiles(TDataFile& Cursor, const TRestructureOptions& Options,
                           const TRestructureFieldDefs& Definitions, const TIndexDefs& IndexDefs,
                           const TPasswordRequestEvent& Password, const TProgressEvent& OnProgress,
                           const TDataLostEvent& OnDataLost);
