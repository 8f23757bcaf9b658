// The body shared by the SQL fuzz driver test and the libFuzzer target: one
// input through the lexer, the SELECT parser (binding every parameter it
// left) and the condition parser. Every input must end in a result or an SQL
// error (11949).
#pragma once

#include <cstdint>
#include <string>

#include "engine/format/field_descriptor.h"
#include "engine/format/field_types.h"
#include "engine/varnel_engine_error.h"
#include "sql/data_query.h"
#include "sql/parse/sql_lexer.h"

namespace sql_fuzz {

// "" when the input was handled, else what went wrong.
inline std::string Consume(const std::string& input, uint8_t permissions) {
  try {
    // The lexer alone always moves on.
    SqlLexer lexer;
    lexer.SetText(input);
    size_t tokens = 0;
    try {
      while (lexer.NextToken() != tkEnd) {
        if (++tokens > input.size() + 1) return "lexer does not move on";
      }
    } catch (const EVarnelEngineError& e) {
      if (e.ErrorCode() != 11949) throw;
    }

    {
      TDataQuery query;
      try {
        query.SetText(input);
        query.ParseSelect();
      } catch (const EVarnelEngineError& e) {
        if (e.ErrorCode() != 11949) throw;
      }
      // Whatever the parse left in Params must be alive: bind every marker.
      ParamRecord params;
      params.Count = static_cast<uint16_t>(query.Params.size());
      for (size_t i = 0; i < query.Params.size(); ++i) {
        FieldDescriptor d;
        d.type = fcInteger;
        d.storageSize = 4;
        d.offset = static_cast<uint16_t>(5 * i);
        params.Descriptors.push_back(d);
      }
      params.Record.assign(5 * query.Params.size(), 1);
      (void)query.SetParams(params);  // raises on a bad record; 0 otherwise
    }

    try {
      TDataQuery query;
      query.SetText(input);
      query.NextToken();
      query.ParseCondition(permissions, "fuzz");
    } catch (const EVarnelEngineError& e) {
      if (e.ErrorCode() != 11949) throw;
    }
  } catch (const EVarnelEngineError& e) {
    return "engine error " + std::to_string(e.ErrorCode()) + ": " + e.Message;
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  }
  return {};
}

}  // namespace sql_fuzz
