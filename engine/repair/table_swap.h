// Crash-safe replacement of a table's files by a rebuilt table's, and the
// roll-forward of a replacement a crash interrupted.
//
// Beside the table "T.DAT" (with "T.IDX" and maybe "T.BLB") the swap uses:
//   T.DNW, T.INW, T.BNW   the rebuilt files, staged in the table's directory
//   T.DBT, T.IBT, T.BBT   second names (hard links, or copies) of the old
//                         files, becoming the backups T.DBK, T.IBK, T.BBK
//   T.SWP                 the intent marker (written as T.SWT, then renamed)
// Steps, each made durable before the next: stage, back up, mark; then
// replace ".BLB", ".IDX" and ".DAT" by atomic renames, move the backups to
// their names, remove the marker. Until the marker exists the table is
// untouched and a failure undoes the earlier steps; once it exists every
// remaining step is repeatable and CompleteTableSwap finishes them, so the
// table is always either wholly old or wholly new, never missing.
//
// Every call needs the table's files closed everywhere. Disk tables only.
#pragma once

#include <functional>
#include <string>

// Puts the closed rebuilt table newDataFile (its ".DAT", ".IDX" and, when it
// exists, ".BLB", anywhere on disk) in place of the closed table dataFile.
// The old ".BLB", when oldHasBlobFile, becomes the ".BBK" backup; an old
// ".BLB" is removed when the rebuilt table has none. The rebuilt files are
// consumed: moved into place, or deleted on failure. Raises 11047 naming
// dataFile; a failure before the marker leaves the table as it was.
void SwapInRebuiltTable(const std::string& dataFile, const std::string& newDataFile, bool oldHasBlobFile);

// Finishes a swap of dataFile that its marker shows unfinished; nothing
// without a marker. Raises 11047 naming dataFile when a step fails (the
// marker then stays for the next attempt). Open, repair and restructure call
// it before touching a table.
void CompleteTableSwap(const std::string& dataFile);

// CompleteTableSwap, then whether the table's data file exists.
bool TableExists(const std::string& dataFile);

// Test hook: called after every durable step of a swap (and of a
// roll-forward) with a short name of the step; nullptr for none.
using TableSwapHook = std::function<void(const char* step)>;
void SetTableSwapHook(TableSwapHook hook);
