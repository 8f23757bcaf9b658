// Texts of the maintenance pieces' own refusals.
#pragma once

namespace maintenance_messages {

// Format texts for DatabaseErrorFmt, whose arguments must follow the placeholders' order; the
// limits are written out, so changing kMaxValueText means changing SValueTextTooLong too.
inline constexpr char SUnsupportedFieldType[] = "Field '%s' of type %s cannot be stored in a table";
inline constexpr char STooManyIndexFields[] = "Index '%s' has more than 16 key fields";
inline constexpr char SFieldNoOutOfRange[] = "Field '%s' has field number %d, outside 0 to 65535";
inline constexpr char SValueTextTooLong[] = "The %s text of field '%s' is longer than 50 characters";

}  // namespace maintenance_messages
