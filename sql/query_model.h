// The parsed model of one SELECT statement: result columns, ORDER BY and
// GROUP BY items, source tables and the join links between them, and the
// record that hands parameter values to a statement.
//
// Ownership: the statement (TDataQuery) owns every object here through its
// lists. A result column owns its expression tree; a source owns its cursor,
// its record buffer and its links; a link owns its condition. Owner, Source
// and Target are plain references.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/table/filter_handle.h"
#include "engine/expr/expression_node.h"
#include "engine/format/field_descriptor.h"

class TDataFile;
class TDataQuery;
class TSourceDataFile;

// Same as the data file's: asks the session for a table password.
using TPasswordRequestEvent = std::function<bool()>;

// Progress of a run: sender is the statement; setting abortQuery ends the scan.
using TQueryProgressEvent =
    std::function<void(void* sender, int32_t currentRecord, uint16_t percentDone, bool& abortQuery)>;

// Aggregate of a result column.
inline constexpr uint8_t agNone = 0;
inline constexpr uint8_t agSum = 1;
inline constexpr uint8_t agMin = 2;
inline constexpr uint8_t agMax = 3;
inline constexpr uint8_t agAvg = 4;
inline constexpr uint8_t agCount = 5;

// Join types: of a comparison node (written by the SELECT parser), of a
// joined source and of a link (links know only none, inner and left outer).
inline constexpr uint8_t jtNone = 0;
inline constexpr uint8_t jtInner = 1;
inline constexpr uint8_t jtLeftOuter = 2;
inline constexpr uint8_t jtRightOuter = 3;

// One result column.
class TResultDataField {
 public:
  explicit TResultDataField(TDataQuery* owner) : Owner(owner) {}

  // A different name becomes Name, and the alias too while none is set
  // (never "*").
  void SetSourceName(const std::string& name);

  TDataQuery* Owner;
  TSourceDataFile* Source = nullptr;  // not owned
  std::string Name;                   // source column name
  uint16_t SourceField = 0;
  std::string CorrelationName;
  std::string Alias;                  // the result column's name
  uint16_t ResultField = 0;           // from 1
  uint8_t IsExpression = 0;
  uint8_t DataType = 0;
  uint8_t SubType = 0;
  uint8_t Size = 0;
  uint8_t Scale = 0;
  uint8_t Aggregate = agNone;
  std::string ExpressionText;
  ExpressionPtr Expression;  // owned
};

// One ORDER BY item.
class TOrderByDataField {
 public:
  explicit TOrderByDataField(TDataQuery* owner) : Owner(owner) {}

  TDataQuery* Owner;
  std::string ColumnName;
  std::string TableName;      // correlation name written before a "."
  uint16_t ColumnNumber = 0;  // 0, or the result column number
  uint8_t Descending = 0;
};

// One GROUP BY item.
class TGroupByDataField {
 public:
  explicit TGroupByDataField(TDataQuery* owner) : Owner(owner) {}

  TDataQuery* Owner;
  std::string ColumnName;
  std::string TableName;
  uint16_t ColumnNumber = 0;
};

// One join link from its owner (the earlier table) to a target table.
class TSourceDataLink {
 public:
  TSourceDataLink(TSourceDataFile* owner, TSourceDataFile* target, ExpressionPtr condition,
                  uint8_t joinType)
      : Owner(owner), JoinType(joinType), Target(target), Condition(std::move(condition)) {}

  TSourceDataFile* Owner;
  uint8_t JoinType;  // jtNone (combined without condition), jtInner, jtLeftOuter
  TSourceDataFile* Target;
  ExpressionPtr Condition;  // owned
  uint32_t FilterHandle = 0;  // the filter kept on the target's cursor; 0 none
  uint8_t Matched = 0;
  // ON conditions of an outer link beyond its join comparison: tested on
  // each candidate record of the target; a candidate failing them is no
  // match (the owner's row then comes once with the target NULL). Owned.
  ExpressionPtr MatchCondition;
  // Of an outer link: the tables NULL-extended together when no combination
  // of them matches (the target alone for a LEFT JOIN, the whole left side
  // of a RIGHT JOIN); the target first.
  std::vector<TSourceDataFile*> NullableSide;
  TFilterHandle Filter;        // the binding filter on the target's cursor; empty: none
  ExpressionPtr BoundMatch;    // MatchCondition as evaluated in a run
};

// One FROM table.
class TSourceDataFile {
 public:
  explicit TSourceDataFile(TDataQuery* owner);  // creates its cursor
  ~TSourceDataFile();  // frees the links, then closes and frees the cursor; never throws
  TSourceDataFile(const TSourceDataFile&) = delete;
  TSourceDataFile& operator=(const TSourceDataFile&) = delete;

  // While the cursor is closed: a name without a path is taken from the
  // statement's directory; the correlation name, while none is set, becomes
  // the name without folder and extension.
  void SetTableName(const std::string& name);
  void SetCorrelationName(const std::string& name);
  // Opens the cursor shared and writable with the statement's lock settings
  // and password request.
  void OpenSource(const TPasswordRequestEvent& passwordRequest, uint8_t lockRetryCount,
                  uint16_t lockWaitTime);
  // First physical field named name (ignoring case), from 1; 0 when none.
  uint16_t FieldNumberByName(const std::string& name) const;
  // Number and name of physical field 1.
  void GetFirstField(uint16_t& number, std::string& name) const;
  // A zero-filled buffer of the cursor's record size.
  void AllocRecordBuffer();

  TDataQuery* Owner;
  std::unique_ptr<TDataFile> DataFile;  // owned
  uint8_t InMemory = 0;
  uint16_t Position = 0;     // place in Sources from 1, set at preparation
  uint16_t TableNumber = 0;  // place in the FROM text from 1
  std::string FileName;
  std::string CorrelationName;
  uint16_t RecordSize = 0;
  std::vector<uint8_t> RecordBuffer;  // the source's current record
  std::vector<std::unique_ptr<TSourceDataLink>> Links;
  // How the source was joined in the FROM text: jtNone for a table of the
  // comma list, else the join type of its JOIN, whose ON condition is
  // JoinCondition. That node lives in the statement's Where tree (not
  // owned here), so outer joins can keep their ON conditions apart.
  uint8_t JoinType = jtNone;
  ExpressionNode* JoinCondition = nullptr;
  // Conditions on this table alone, put on its cursor as filters when the
  // statement runs (owned), and whether the table lies on the NULL-extended
  // side of an outer join (its WHERE conditions are then tested after the
  // join).
  std::vector<ExpressionPtr> Conditions;
  uint8_t Nullable = 0;
  // The buffer stands for the missing side of an outer join: every field,
  // the record ID included, reads as NULL.
  uint8_t NullExtended = 0;
};

// Parameter values handed to a statement: value i is described by
// Descriptors[i] (type, subtype, storage size and decimals, and the offset
// of its slot) and stored in Record at that offset as a presence byte (1 a
// value follows, 0 NULL) and the value's storage-size bytes. The writer
// packs the values one after another from offset 0.
struct ParamRecord {
  uint16_t Count = 0;
  std::vector<FieldDescriptor> Descriptors;
  std::vector<uint8_t> Record;
};
