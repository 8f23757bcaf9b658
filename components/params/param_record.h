// The values of a parameter list as a statement takes them: one field
// descriptor per parameter (number, name, engine type, storage size,
// offset) and one record of presence bytes and native values.
//
//   Statement->SetParams(BuildParamRecord(Params));
#pragma once

#include "sql/query_model.h"

class TVarnelParams;

// Parameter i is taken through Params.GetItem(i), so repeated names share
// the first one's value. Raises, before anything is built: "No value for
// parameter '%s'" for a parameter without a data type, and an error naming
// the parameter for a value of more than 254 characters (its size must fit
// a byte), for values passing 65535 bytes together and for more than 1024
// parameters.
ParamRecord BuildParamRecord(const TVarnelParams& Params);
