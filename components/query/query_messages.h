// Texts of the query component's own refusals (beside the component texts).
#pragma once

namespace query_messages {

// Binding: what one statement's parameter record can carry.
inline constexpr char SParamValueTooLarge[] =
    "Parameter '%s', cannot bind a value larger than %d bytes";
inline constexpr char SParamsTooLarge[] =
    "Parameter '%s', the values of one statement cannot exceed %d bytes together";
inline constexpr char STooManyParams[] = "Parameter '%s', a statement cannot bind more than %d parameters";

}  // namespace query_messages
