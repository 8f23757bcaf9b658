/*
 * Describes the five tables that CreateDataTables makes or restructures at a start. Tables builds
 * the whole list, and JournalTables keeps one copy of it for all callers. The order of the fields
 * is part of the definition: a restructure numbers them by position, so inserting or moving one
 * changes which old column feeds which new one.
 */
#include "app/schema/table_schema.h"

namespace {

// Goes with the index that has an empty name, over the auto-increment field at the head of each
// table.
const TIndexOptions kPrimary{ixPrimary, ixUnique};
// Not unique, so several rows may share a date or a title; upper and lower case compare as equal.
const TIndexOptions kSecondary{ixCaseInsensitive};

// A field reads name, type, size, required; the size is 0 except for ftString, where it is the
// length. An index reads name, field, options. The closing true of defaults.dat sets Counters,
// which makes CreateDataTables see to its one row; the other tables leave it out. The counter
// columns take their names from kCounterFields, the array through which that row is filled, so the
// two cannot drift apart.
std::vector<JournalTableSpec> Tables() {
  return {
      {"type1.dat",
       {{"RecordNum", ftAutoInc, 0, true},
        {"JournalName", ftString, 250, false},
        {"JournalDate", ftDate, 0, false},
        {"Category", ftString, 40, false},
        {"Details", ftMemo, 0, false},
        {"Type1Num", ftInteger, 0, false}},
       {{"", "RecordNum", kPrimary}, {"JDate", "JournalDate", kSecondary}}},
      {"type2.dat",
       {{"RecordNum", ftAutoInc, 0, true},
        {"ActivityName", ftString, 250, false},
        {"ActivityDate", ftDate, 0, false},
        {"Category", ftString, 40, false},
        {"DueDate", ftDate, 0, false},
        {"Done", ftBoolean, 0, false},
        {"Details", ftMemo, 0, false},
        {"Type2Num", ftInteger, 0, false}},
       {{"", "RecordNum", kPrimary}, {"ActDate", "ActivityDate", kSecondary}}},
      {"type3.dat",
       {{"RecordNum", ftAutoInc, 0, true},
        {"ResourceName", ftString, 250, false},
        {"PhotoDate", ftDate, 0, false},
        {"Category", ftString, 40, false},
        {"Details", ftMemo, 0, false},
        {"Type3Num", ftInteger, 0, false},
        {"Pic", ftGraphic, 0, false}},
       {{"", "RecordNum", kPrimary}, {"ResName", "ResourceName", kSecondary}}},
      {"type4.dat",
       {{"RecordNum", ftAutoInc, 0, true},
        {"LinkName", ftString, 250, false},
        {"URL", ftString, 250, false},
        {"ParmURL", ftString, 250, false},
        {"ParmPrefix", ftString, 30, false},
        {"ParmSuffix", ftString, 30, false},
        {"URLSuffix", ftString, 60, false},
        {"ParmSeparator", ftString, 20, false},
        {"IsDefaultStock", ftBoolean, 0, false},
        {"Type4Num", ftInteger, 0, false},
        {"pic", ftGraphic, 0, false},
        {"Category", ftString, 40, false},
        {"Details", ftMemo, 0, false}},
       {{"", "RecordNum", kPrimary}, {"Name", "LinkName", kSecondary}}},
      {"defaults.dat",
       {{"RecordID", ftAutoInc, 0, false},
        {kCounterFields[0], ftInteger, 0, false},
        {kCounterFields[1], ftInteger, 0, false},
        {kCounterFields[2], ftInteger, 0, false},
        {kCounterFields[3], ftInteger, 0, false}},
       {{"", "RecordID", kPrimary}},
       true},
  };
}

}  // namespace

// Built on the first call; the reference stays valid until the program ends.
const std::vector<JournalTableSpec>& JournalTables() {
  static const std::vector<JournalTableSpec> tables = Tables();
  return tables;
}
