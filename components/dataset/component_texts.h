// Message texts of the dataset and table components.
#pragma once

namespace components_texts {

inline constexpr char SHandleError[] = "Error creating table handle.";
inline constexpr char SNoTableName[] = "Missing table name.";
inline constexpr char SBlobAccess[] = "Cannot access field %s.";

}  // namespace components_texts
