// Texts of the filter compiler's own refusals (beside the class library's).
#pragma once

namespace filter_messages {

inline constexpr char SExprTooDeep[] = "Filter expression nested more than %d levels deep";
inline constexpr char SExprTooLarge[] = "Filter expression too large (more than %d bytes)";
inline constexpr char SExprTextTooLong[] = "Text constant longer than %d characters in filter expression";

}  // namespace filter_messages
