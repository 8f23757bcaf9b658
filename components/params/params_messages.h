// Texts of the parameter list's own refusals (beside the class library's).
#pragma once

namespace params_messages {

// Texts for refusals raised by the parameter code: those with %s take a name through
// DatabaseErrorFmt, and one without a placeholder, such as the 65535 limit, goes through
// DatabaseError. The limits are spelled out in the texts, so a limit changed in the code must be
// changed here too.
inline constexpr char SParamNameTooLong[] = "Parameter name '%s' is longer than 255 characters";
inline constexpr char STooManyParams[] = "Cannot save more than 65535 parameters";
inline constexpr char SParamOutOfRange[] = "Value of parameter '%s' is out of range for its type";
inline constexpr char SUnknownParamType[] = "Field '%s' is of unknown type";
inline constexpr char SUnsupportedParamType[] = "Field '%s' is of an unsupported type";

inline constexpr char SNoParameterValue[] = "No value for parameter '%s'";
inline constexpr char SParamValueTooLong[] = "Parameter '%s' has a value of more than 254 characters";
inline constexpr char SParamsTooLarge[] = "Parameter '%s' makes the values of the statement larger than 65535 bytes";
inline constexpr char SParamsTooMany[] = "Parameter '%s' is beyond the 1024 parameters a statement takes";

}  // namespace params_messages
