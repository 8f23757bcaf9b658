// Engine status codes: one 16-bit number for every failure of the storage and
// SQL engines. 0 means no error. The high byte groups the codes; nothing tests it.
#pragma once

#include <cstdint>

using EngineErrorCode = std::uint16_t;

namespace ec {
inline constexpr EngineErrorCode None = 0;
// 0x22 cursor position and lookups
inline constexpr EngineErrorCode BeginningOfFile = 8705;
inline constexpr EngineErrorCode EndOfFile = 8706;
inline constexpr EngineErrorCode KeyNotFound = 8708;
inline constexpr EngineErrorCode RecordNotFound = 8710;
inline constexpr EngineErrorCode EndOfBlob = 8711;
// 0x23 corrupt buffers
inline constexpr EngineErrorCode RecordsCorrupt = 8962;
inline constexpr EngineErrorCode BlobsCorrupt = 8963;
inline constexpr EngineErrorCode IndexPagesCorrupt = 8965;
// 0x24 file input and output
inline constexpr EngineErrorCode ReadError = 9217;
inline constexpr EngineErrorCode WriteError = 9218;
inline constexpr EngineErrorCode CannotDelete = 9220;
inline constexpr EngineErrorCode HeaderAccess = 9221;
// 0x25 limits
inline constexpr EngineErrorCode MaxRecordSize = 9477;
inline constexpr EngineErrorCode TooManyFilters = 9482;
inline constexpr EngineErrorCode IndexLimits = 9487;
inline constexpr EngineErrorCode FieldLimits = 9492;
inline constexpr EngineErrorCode TooManyBlobs = 9494;
inline constexpr EngineErrorCode BlobLimits = 9498;
// 0x26 value checks
inline constexpr EngineErrorCode DuplicateKey = 9729;
inline constexpr EngineErrorCode MinimumValue = 9730;
inline constexpr EngineErrorCode MaximumValue = 9731;
inline constexpr EngineErrorCode RequiredValue = 9732;
inline constexpr EngineErrorCode RestructureStopped = 9733;  // our own: a restructure stopped by its data-loss event
// 0x27 invalid requests
inline constexpr EngineErrorCode InvalidField = 9985;
inline constexpr EngineErrorCode PrimaryIndexExists = 9993;
inline constexpr EngineErrorCode InvalidBlobOffset = 9998;
inline constexpr EngineErrorCode InvalidFieldDefinition = 10000;
inline constexpr EngineErrorCode InvalidValidityCheck = 10006;
inline constexpr EngineErrorCode IndexNameMissing = 10010;
inline constexpr EngineErrorCode InvalidPassword = 10015;
inline constexpr EngineErrorCode InvalidIndexName = 10022;
inline constexpr EngineErrorCode InvalidIndexField = 10023;
inline constexpr EngineErrorCode InvalidKeySize = 10026;
inline constexpr EngineErrorCode IndexExists = 10027;
inline constexpr EngineErrorCode InvalidBlobLength = 10029;
inline constexpr EngineErrorCode InvalidBlobHandle = 10030;
inline constexpr EngineErrorCode AlreadyInUse = 10031;
inline constexpr EngineErrorCode InvalidFieldName = 10038;
inline constexpr EngineErrorCode InvalidFilterHandle = 10050;
inline constexpr EngineErrorCode InvalidFilter = 10051;
inline constexpr EngineErrorCode CannotRemovePrimary = 10055;
// 0x28 locks
inline constexpr EngineErrorCode TableLocked = 10241;
inline constexpr EngineErrorCode CannotUnlock = 10242;
inline constexpr EngineErrorCode LockFailure = 10249;
inline constexpr EngineErrorCode NeedsExclusive = 10253;
inline constexpr EngineErrorCode RecordLocked = 10258;
// 0x29 rights
inline constexpr EngineErrorCode PasswordRequired = 10498;
// 0x2A invalid handles and engine state
inline constexpr EngineErrorCode InvalidBlobField = 10753;
inline constexpr EngineErrorCode NotInitialized = 10758;
// 0x2B operating-system failures
inline constexpr EngineErrorCode InvalidPath = 11010;
inline constexpr EngineErrorCode TooManyFiles = 11012;
inline constexpr EngineErrorCode AccessDenied = 11013;
inline constexpr EngineErrorCode InvalidFileHandle = 11014;
inline constexpr EngineErrorCode OutOfMemory = 11016;
inline constexpr EngineErrorCode InvalidMemoryFileLength = 11017;
inline constexpr EngineErrorCode InvalidDrive = 11023;
inline constexpr EngineErrorCode FileMoved = 11025;
inline constexpr EngineErrorCode UnknownError = 11047;
// 0x2E SQL
inline constexpr EngineErrorCode Sql = 11949;
// 0x2F version
inline constexpr EngineErrorCode WrongVersion = 12035;
// 0x30 index field types
inline constexpr EngineErrorCode InvalidIndexFieldType = 12292;
// 0x3E language
inline constexpr EngineErrorCode LanguageNotAvailable = 15878;
}  // namespace ec
