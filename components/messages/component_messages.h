// The data-access components' own message texts, each in one place. They are
// raised as the class library's database error (DatabaseError /
// DatabaseErrorFmt); "%s" takes the name given.
#pragma once

namespace dbbase {

// Sessions and databases.
inline constexpr char SDuplicateDatabaseName[] = "Database name %s already exists.";
inline constexpr char SDuplicateSessionName[] = "Session name %s already exists.";
inline constexpr char SInvalidSessionName[] = "Session name %s is not valid.";
inline constexpr char SDatabaseNameMissing[] = "Database name is missing.";
inline constexpr char SInvalidDatabaseName[] = "Database name %s is not valid.";
inline constexpr char SSessionNameMissing[] = "Session name is missing.";
inline constexpr char SDatabaseOpen[] = "Cannot perform this operation on an open database.";
inline constexpr char SSessionActive[] = "Cannot perform this operation on an active session.";
inline constexpr char SAutoSessionActive[] =
    "Cannot perform this operation on the active auto-session.";
inline constexpr char SAutoSessionExclusive[] =
    "The active auto-session can be the only active session.";
inline constexpr char SAutoSessionExists[] = "This auto-session already exists.";

// Datasets, parameters, queries, tables, BLOB streams.
inline constexpr char SHandleError[] = "Error creating table handle.";
inline constexpr char SUnknownFieldType[] = "Field '%s' is of unknown type";
inline constexpr char SBadFieldType[] = "Field '%s' is of an unsupported type";
inline constexpr char SEmptySQLStatement[] = "No SQL statement available";
inline constexpr char SNoParameterValue[] = "No value for parameter '%s'";
inline constexpr char SNoTableName[] = "Missing table name.";
inline constexpr char SBlobAccess[] = "Cannot access field %s.";

}  // namespace dbbase
