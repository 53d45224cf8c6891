/*
 * Turns one fetched output column, as the client library describes it in an XSQLVAR, into the
 * shared Value type. ReadColumn first lets RequireReadable reject any type code outside Readable's
 * list, then returns an empty Value for a NULL indicator, then decodes the bytes at sqldata by the
 * type code with its nullable bit masked off. Timestamps, dates and times go through the library's
 * decoders or plain arithmetic into DateParts and then EncodeDateTime, and a BLOB's content comes
 * from the caller's readBlob callback. ColumnTypeName supplies the SQL type name that the
 * unreadable-type error shows.
 */
#include "platform/FirebirdColumns.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace platform::firebird {

namespace {

// std::tm counts years from 1900 and months from 0, so tm_year 0 and tm_mon 0 become year 1900 and
// month 1; milliseconds stay at DateParts' default for the caller to fill.
DateParts PartsOf(const std::tm& t) {
    DateParts p;
    p.year = t.tm_year + 1900;
    p.month = t.tm_mon + 1;
    p.day = t.tm_mday;
    p.hour = t.tm_hour;
    p.minute = t.tm_min;
    p.second = t.tm_sec;
    return p;
}

// When EncodeDateTime yields nothing for these parts, the default Value is returned, the same
// Value that ReadColumn returns for a NULL column.
Value DateTimeValue(const DateParts& parts) {
    Value v;
    if (auto d = EncodeDateTime(parts)) {
        v.kind = Value::Kind::Timestamp;
        v.timestamp = *d;
    }
    return v;
}

// Takes a type code with the nullable bit already masked off; time-zone, INT128, DECFLOAT, ARRAY
// and QUAD codes fall to false, so RequireReadable throws for them.
bool Readable(short type) {
    switch (type) {
        case SQL_TEXT:
        case SQL_VARYING:
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
        case SQL_TIMESTAMP:
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIME:
        case SQL_BOOLEAN:
        case SQL_BLOB:
        case SQL_NULL:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string ColumnTypeName(const XSQLVAR& var) {
    // The lowest bit of sqltype only marks a nullable column; masking it off gives a nullable and
    // a non-nullable column of one type the same name.
    const short type = static_cast<short>(var.sqltype & ~1);
    switch (type) {
        case SQL_TEXT: return "CHAR";
        case SQL_VARYING: return "VARCHAR";
        case SQL_SHORT: return "SMALLINT";
        case SQL_LONG: return "INTEGER";
        case SQL_INT64: return "BIGINT";
        case SQL_FLOAT: return "FLOAT";
        case SQL_DOUBLE: return "DOUBLE PRECISION";
        case SQL_D_FLOAT: return "D_FLOAT";
        case SQL_TIMESTAMP: return "TIMESTAMP";
        case SQL_TYPE_DATE: return "DATE";
        case SQL_TYPE_TIME: return "TIME";
        case SQL_BOOLEAN: return "BOOLEAN";
        case SQL_BLOB: return "BLOB";
        case SQL_NULL: return "NULL";
        case SQL_ARRAY: return "ARRAY";
        case SQL_QUAD: return "QUAD";
        case kSqlTimestampTz:
        case kSqlTimestampTzEx: return "TIMESTAMP WITH TIME ZONE";
        case kSqlTimeTz:
        case kSqlTimeTzEx: return "TIME WITH TIME ZONE";
        // NUMERIC and DECIMAL of more than 18 digits travel as scaled INT128.
        case kSqlInt128: return var.sqlscale == 0 ? "INT128" : "INT128 (NUMERIC o DECIMAL de más de 18 dígitos)";
        case kSqlDec16: return "DECFLOAT(16)";
        case kSqlDec34: return "DECFLOAT(34)";
        // An unknown code is still named by its number, so the error message identifies it.
        default: return "tipo SQL " + std::to_string(type);
    }
}

void RequireReadable(const XSQLVAR& var, std::size_t index) {
    if (Readable(static_cast<short>(var.sqltype & ~1))) return;
    // The alias length is clamped to 0 through the size of aliasname so a bad length never reads
    // past the buffer; an empty alias names the column by position, index 0 giving "número 1".
    const std::size_t nameLength = static_cast<std::size_t>(std::clamp<short>(var.aliasname_length, 0, sizeof var.aliasname));
    const std::string column = nameLength > 0 ? std::string(var.aliasname, nameLength)
                                              : "número " + std::to_string(index + 1);
    // SQLCODE and error code are 0 because the failure comes from this layer, not from the server.
    throw FirebirdError("La columna " + column + " es de un tipo que no se puede leer: " + ColumnTypeName(var), 0, 0);
}

Value ReadColumn(const XSQLVAR& var, std::size_t index, const std::function<std::string(const ISC_QUAD&)>& readBlob) {
    RequireReadable(var, index);
    Value v;
    // Only a nullable column (low bit set) has an indicator to read; a negative indicator means
    // NULL. The readable check above runs first, so an unreadable type throws even when its value
    // is NULL.
    if ((var.sqltype & 1) && *var.sqlind < 0) return v;  // NULL
    const char* data = var.sqldata;
    // sqllen goes through unsigned short so a length above 32767 is not read as negative.
    const auto length = static_cast<std::size_t>(static_cast<unsigned short>(var.sqllen));
    switch (var.sqltype & ~1) {
        case SQL_TEXT: {
            // CHAR(n): blank-padded to its full length; the blanks are not part of the value
            // (the octets character set, id 1, keeps every byte).
            std::size_t n = length;
            if (var.sqlsubtype != 1) {
                while (n > 0 && data[n - 1] == ' ') --n;
            }
            v.kind = Value::Kind::Text;
            v.text.assign(data, n);
            break;
        }
        case SQL_VARYING: {
            unsigned short n = 0;
            // VARCHAR data starts with a two-byte length, copied with memcpy since sqldata need
            // not be aligned; the text is capped at sqllen so a bad prefix cannot read past the
            // column's buffer.
            std::memcpy(&n, data, sizeof n);
            v.kind = Value::Kind::Text;
            v.text.assign(data + 2, std::min<std::size_t>(n, length));
            break;
        }
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            // Each integer width is copied into a fixed-size integer and widened to 64 bits, so
            // one scale step below serves all three.
            std::int64_t n = 0;
            if ((var.sqltype & ~1) == SQL_SHORT) {
                std::int16_t x;
                std::memcpy(&x, data, sizeof x);
                n = x;
            } else if ((var.sqltype & ~1) == SQL_LONG) {
                std::int32_t x;
                std::memcpy(&x, data, sizeof x);
                n = x;
            } else {
                std::memcpy(&n, data, sizeof n);
            }
            if (var.sqlscale == 0) {
                v.kind = Value::Kind::Integer;
                v.integer = n;
            } else {
                // NUMERIC and DECIMAL: scaled integers.
                v.kind = Value::Kind::Float;
                // sqlscale is negative for decimals: scale -2 divides by 10^2, so a stored 12345
                // reads as 123.45.
                v.number = static_cast<double>(n) / std::pow(10.0, -var.sqlscale);
            }
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, data, sizeof x);
            v.kind = Value::Kind::Float;
            v.number = x;
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            // D_FLOAT is read as the same eight-byte double as DOUBLE PRECISION.
            std::memcpy(&v.number, data, sizeof v.number);
            v.kind = Value::Kind::Float;
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP ts;
            std::memcpy(&ts, data, sizeof ts);
            std::tm t{};
            isc_decode_timestamp(&ts, &t);
            DateParts p = PartsOf(t);
            // The time part counts ISC_TIME_SECONDS_PRECISION units per second; the remainder is
            // the fraction of a second, and dividing by 10 gives milliseconds, e.g. 1234 gives
            // 123.
            p.millisecond = static_cast<int>(ts.timestamp_time % ISC_TIME_SECONDS_PRECISION) / 10;
            v = DateTimeValue(p);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d;
            std::memcpy(&d, data, sizeof d);
            std::tm t{};
            isc_decode_sql_date(&d, &t);
            DateParts p = PartsOf(t);
            // Forces a DATE to midnight so it encodes as the start of its day.
            p.hour = p.minute = p.second = 0;
            v = DateTimeValue(p);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME tm;
            std::memcpy(&tm, data, sizeof tm);
            DateParts p;  // the time of day on day 0
            // For example, 452 960 000 units give hour 452960000 / 36000000 = 12, minute 754 % 60
            // = 34, second 45296 % 60 = 56, i.e. 12:34:56.
            p.hour = static_cast<int>(tm / (3600 * ISC_TIME_SECONDS_PRECISION));
            p.minute = static_cast<int>(tm / (60 * ISC_TIME_SECONDS_PRECISION) % 60);
            p.second = static_cast<int>(tm / ISC_TIME_SECONDS_PRECISION % 60);
            p.millisecond = static_cast<int>(tm % ISC_TIME_SECONDS_PRECISION) / 10;
            v = DateTimeValue(p);
            break;
        }
        case SQL_BOOLEAN:
            v.kind = Value::Kind::Integer;
            // Any nonzero byte reads as 1 and zero as 0; booleans come out as integers.
            v.integer = data[0] != 0 ? 1 : 0;
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            // The column holds only the BLOB's id; readBlob fetches its content, which becomes
            // text whatever the BLOB's subtype.
            std::memcpy(&id, data, sizeof id);
            v.kind = Value::Kind::Text;
            v.text = readBlob(id);
            break;
        }
        default:  // SQL_NULL: a column whose every value is NULL
            break;
    }
    return v;
}

}  // namespace platform::firebird
