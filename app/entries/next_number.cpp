/*
 * Draws one number from a counter field within a single edit and post.
 */
#include "app/entries/next_number.h"

#include <cstdint>

#include "classlib/dataset/field.h"
#include "app/schema/table_schema.h"
#include "components/table/varnel_table.h"
#include "platform/exceptions.h"

int DrawNextNumber(TVarnelTable& defaults, const std::string& counter) {
  if (!defaults.Active()) defaults.Open();
  try {
    defaults.Edit();
    TField* field = defaults.FieldByName(counter);
    int number = field->AsInteger();
    if (number == 0) number = kFirstKeeperNumber;
    // Tested before the + 1 below could overflow, and inside the try so the edit is cancelled. A
    // stored 1041 returns 1041 and leaves 1042.
    if (number == INT32_MAX) throw Exception("The numbers of this kind of entry are used up");
    field->SetAsInteger(number + 1);
    defaults.Post();
    return number;
  } catch (...) {
    try {
      defaults.Cancel();
    } catch (...) {
      // the first error is the one reported
    }
    throw;
  }
}
