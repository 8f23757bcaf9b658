// Texts of the parameter list's own refusals (beside the class library's).
#pragma once

namespace params_messages {

inline constexpr char SParamNameTooLong[] = "Parameter name '%s' is longer than 255 characters";
inline constexpr char STooManyParams[] = "Cannot save more than 65535 parameters";
inline constexpr char SParamOutOfRange[] = "Value of parameter '%s' is out of range for its type";
inline constexpr char SUnknownParamType[] = "Field '%s' is of unknown type";
inline constexpr char SUnsupportedParamType[] = "Field '%s' is of an unsupported type";

}  // namespace params_messages
