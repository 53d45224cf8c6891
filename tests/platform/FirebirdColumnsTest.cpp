// The Firebird layer's reading of fetched columns, fed the column descriptors that servers of
// every version send (Firebird 4 and later send types the version 3 engine here cannot make).

#include "platform/FirebirdColumns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using platform::firebird::FirebirdError;
using platform::firebird::ReadColumn;
using platform::firebird::Value;

namespace {

// A described and fetched column: its type code (with the null flag), alias and data.
struct Fetched {
    XSQLVAR var{};
    alignas(8) char data[32] = {};
    short indicator = 0;

    Fetched(short sqltype, const std::string& alias, short sqllen = 8) {
        var.sqltype = sqltype;
        var.sqllen = sqllen;
        var.sqldata = data;
        var.sqlind = &indicator;
        var.aliasname_length = static_cast<short>(alias.size());
        std::memcpy(var.aliasname, alias.data(), alias.size());
    }
};

Value Read(const Fetched& column, std::size_t index = 0) {
    return ReadColumn(column.var, index, [](const ISC_QUAD&) -> std::string { return "contenido"; });
}

std::string ErrorOf(const Fetched& column, std::size_t index = 0) {
    try {
        Read(column, index);
    } catch (const FirebirdError& e) {
        EXPECT_EQ(e.sqlcode(), 0);
        EXPECT_EQ(std::string(e.what()), e.statusText() + "\nSQLCODE: 0");
        return e.statusText();
    }
    return "(read without error)";
}

}  // namespace

// Types of newer servers, and codes nobody knows, are an error naming the column and its type,
// with a value or NULL, never a NULL value.
TEST(FirebirdColumns, TypesTheLayerCannotReadAreAnErrorNamingColumnAndType) {
    struct Case {
        short code;
        short scale;
        const char* type;
    };
    const Case cases[] = {
        {32754, 0, "TIMESTAMP WITH TIME ZONE"},  // SQL_TIMESTAMP_TZ
        {32748, 0, "TIMESTAMP WITH TIME ZONE"},  // SQL_TIMESTAMP_TZ_EX
        {32756, 0, "TIME WITH TIME ZONE"},       // SQL_TIME_TZ
        {32750, 0, "TIME WITH TIME ZONE"},       // SQL_TIME_TZ_EX
        {32752, 0, "INT128"},                    // SQL_INT128
        {32752, -2, "INT128 (NUMERIC o DECIMAL de más de 18 dígitos)"},
        {32760, 0, "DECFLOAT(16)"},              // SQL_DEC16
        {32762, 0, "DECFLOAT(34)"},              // SQL_DEC34
        {540, 0, "ARRAY"},                       // SQL_ARRAY
        {550, 0, "QUAD"},                        // SQL_QUAD
        {32746, 0, "tipo SQL 32746"},            // a row type of later servers
        {1234, 0, "tipo SQL 1234"},
    };
    for (const Case& c : cases) {
        for (const bool nullable : {false, true}) {
            for (const short indicator : {short{0}, short{-1}}) {
                if (!nullable && indicator < 0) continue;
                Fetched column(static_cast<short>(c.code | (nullable ? 1 : 0)), "LLEGADA", 16);
                column.var.sqlscale = c.scale;
                column.indicator = indicator;
                std::memset(column.data, 0x11, sizeof column.data);
                EXPECT_EQ(ErrorOf(column), std::string("La columna LLEGADA es de un tipo que no se puede leer: ") + c.type)
                    << c.code << (nullable ? " nullable" : "") << (indicator < 0 ? " NULL" : "");
            }
        }
    }
    // A column without an alias is named by its position.
    EXPECT_EQ(ErrorOf(Fetched(32755, ""), 2), "La columna número 3 es de un tipo que no se puede leer: TIMESTAMP WITH TIME ZONE");
}

// The types the layer reads still come through the same seam.
TEST(FirebirdColumns, KnownTypesAreRead) {
    Fetched integer(SQL_LONG + 1, "ID", 4);
    const std::int32_t n = -42;
    std::memcpy(integer.data, &n, sizeof n);
    Value v = Read(integer);
    EXPECT_EQ(v.kind, Value::Kind::Integer);
    EXPECT_EQ(v.integer, -42);
    integer.indicator = -1;
    EXPECT_TRUE(Read(integer).IsNull());

    Fetched scaled(SQL_INT64, "IMPORTE", 8);
    scaled.var.sqlscale = -2;
    const std::int64_t cents = 123456;
    std::memcpy(scaled.data, &cents, sizeof cents);
    v = Read(scaled);
    EXPECT_EQ(v.kind, Value::Kind::Float);
    EXPECT_DOUBLE_EQ(v.number, 1234.56);

    Fetched text(SQL_VARYING, "NOMBRE", 10);
    const unsigned short length = 3;
    std::memcpy(text.data, &length, sizeof length);
    std::memcpy(text.data + 2, "abcdefg", 7);
    v = Read(text);
    EXPECT_EQ(v.kind, Value::Kind::Text);
    EXPECT_EQ(v.text, "abc");

    Fetched blob(SQL_BLOB + 1, "NOTA", 8);
    v = Read(blob);
    EXPECT_EQ(v.kind, Value::Kind::Text);
    EXPECT_EQ(v.text, "contenido");

    // A column whose every value is NULL.
    Fetched nothing(SQL_NULL + 1, "NADA", 0);
    nothing.indicator = -1;
    EXPECT_TRUE(Read(nothing).IsNull());
    EXPECT_TRUE(Read(Fetched(SQL_NULL, "NADA", 0)).IsNull());
}
