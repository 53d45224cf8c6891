#pragma once
// How the Firebird layer (platform/Firebird.h) reads the output columns of a statement, as the
// client library describes them (XSQLVAR): which column types it reads and how a fetched column
// becomes a value. A column of a type the layer cannot read is an error naming the column and its
// type, never a NULL: newer servers send types (time zones, INT128, DECFLOAT) that this layer
// does not decode.

#include <ibase.h>

#include <cstddef>
#include <functional>
#include <string>

#include "platform/Firebird.h"

namespace platform::firebird {

// Type codes of Firebird 4 and later, which the version 3 client header does not define.
inline constexpr short kSqlTimestampTzEx = 32748;
inline constexpr short kSqlTimeTzEx = 32750;
inline constexpr short kSqlInt128 = 32752;
inline constexpr short kSqlTimestampTz = 32754;
inline constexpr short kSqlTimeTz = 32756;
inline constexpr short kSqlDec16 = 32760;
inline constexpr short kSqlDec34 = 32762;

// The SQL name of a column's type ("TIMESTAMP WITH TIME ZONE"; "tipo SQL n" for a code that has
// none here).
std::string ColumnTypeName(const XSQLVAR& var);

// Throws FirebirdError (SQLCODE 0) naming the column (its alias, else its position from 1) and
// its type when the layer cannot read values of that type.
void RequireReadable(const XSQLVAR& var, std::size_t index);

// The value of column `index` of the row just fetched into `var`. A BLOB's content is read by
// `readBlob` from its id. Throws as RequireReadable for a type the layer cannot read, NULL or not.
Value ReadColumn(const XSQLVAR& var, std::size_t index, const std::function<std::string(const ISC_QUAD&)>& readBlob);

}  // namespace platform::firebird
