// The journal's five tables as data: every field in its stored order (a
// field's number is its position, counted from 1) and the indexes after
// the primary one.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "classlib/dataset/field_type.h"
#include "classlib/dataset/index_def.h"

struct JournalFieldSpec {
  const char* Name;
  TFieldType Type;
  int Size;  // declared characters of a string field; 0 otherwise
  bool Required;
};

struct JournalIndexSpec {
  const char* Name;    // "" for the primary index
  const char* Fields;
  TIndexOptions Options;
};

struct JournalTableSpec {
  const char* TableName;  // as the schema routine names it ("type1.dat")
  std::vector<JournalFieldSpec> Fields;
  std::vector<JournalIndexSpec> Indexes;  // the primary index first
  // The counter table: one row holding the next number of each kind.
  bool Counters = false;
};

// "type1.dat", "type2.dat", "type3.dat", "type4.dat", "defaults.dat", in
// the order the schema routine works through them.
const std::vector<JournalTableSpec>& JournalTables();

// The counter fields of "defaults.dat": the next number of journal entries,
// activities, photographs and links, in this order.
inline constexpr std::array<const char*, 4> kCounterFields = {"NextType1Num", "NextType2Num",
                                                              "NextType3Num", "NextType4Num"};

// The value of all four counters in a new "defaults.dat": the first-run mark.
inline constexpr int kFirstRunCounter = 999;
// The counter value that ends the first run: the keeper's own entries are
// numbered from it (sample entries lie below), and a stored 0 counts as it.
inline constexpr int kFirstKeeperNumber = 1000;
