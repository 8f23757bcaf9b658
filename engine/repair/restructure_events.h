// The data-loss event of a table rebuild: what was lost, and the handler's
// answer (go on or stop; stop asking about further losses).
#pragma once

#include <cstdint>
#include <functional>

enum TDataLossCause : uint8_t {
  dlcOtherError,      // the record could not be copied for another reason
  dlcDuplicateKey,    // its key is already in a unique index of the new table
  dlcValueCheck,      // it breaks a required, minimum or maximum rule
  dlcFieldDropped,    // an old field has no new field; its value goes
  dlcNotConvertible,  // a value does not convert to its new field's type
};

// sender is the data file being restructured. continueRestructure false
// stops the rebuild with the table unchanged; stopAsking true silences
// further events of this rebuild (their losses are accepted).
using TDataLostEvent = std::function<void(void* sender, TDataLossCause cause, bool& continueRestructure,
                                          bool& stopAsking)>;
