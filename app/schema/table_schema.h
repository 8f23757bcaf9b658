// The journal's five tables as data: every field in its stored order (a
// field's number is its position, counted from 1) and the indexes after
// the primary one.
#pragma once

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
};

// "type1.dat", "type2.dat", "type3.dat", "type4.dat", "defaults.dat", in
// the order the schema routine works through them.
const std::vector<JournalTableSpec>& JournalTables();

// The value of all four counters in a new "defaults.dat": the first-run mark.
inline constexpr int kFirstRunCounter = 999;
