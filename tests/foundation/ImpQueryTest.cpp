/*
 * Exercises TImpQuery and the free DateToSQL. The pure tests check the date literals for each
 * database kind and the quoting of text. The fixtures register a sandboxed ODBC data source
 * (SQLite always, MariaDB only when its test server answers) and open a TADOConnectionEx on it.
 * Each database test drives a query the same way: close it, refill SQL(), then run ExecSQL or
 * SetActive(true) and walk the rows with FieldByName, Next and Eof. Shared helpers run one
 * scenario on both back ends, so decimal-comma locales, first-row probes and integer-range
 * refusals must behave alike on each.
 */
#include "foundation/ImpQuery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <locale>

#include "foundation/ADOConnectionEx.h"
#include "foundation/DBobj.h"
#include "platform/DateTime.h"
#include "support/DecimalCommaLocale.h"
#include "support/OdbcSandbox.h"

using foundation::DBConn;
using foundation::EDatabaseError;
using foundation::TADOConnectionEx;
using foundation::TImpQuery;
using platform::EncodeDateTime;
using platform::TDateTime;
using testsupport::OdbcSandbox;

namespace {

// Builds a TDateTime from calendar parts by dereferencing EncodeDateTime's result, so the parts
// must form a real date and time. The time parts default to zero, so At(2024, 3, 15) is midnight.
TDateTime At(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0, int ms = 0) {
    return *EncodeDateTime({y, m, d, hh, nn, ss, ms});
}

// A comma as the decimal separator in the C++ global locale, as a Spanish desktop would have.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
};

// Each test gets its own sandboxed SQLite data source named VORDAL and an open connection to it.
// The sandbox member is declared before ado, so it is constructed first and destroyed last, and it
// outlives the connection.
class ImpQueryDb : public ::testing::Test {
protected:
    void SetUp() override {
        sandbox.AddSqliteDsn("VORDAL");
        // The Data Source must be the name registered just above, and the string must be set
        // before Open reads it.
        ado.SetConnectionString("Provider=MSDASQL;Password=tidewords;Persist Security Info=True;"
                                "User ID=sysdba;Data Source=VORDAL");
        ado.Open();
    }
    OdbcSandbox sandbox;
    TADOConnectionEx ado;
};

// Closes the query and replaces its whole text before executing, so an earlier open select never
// lingers. Each string becomes one SQL line; the lines are joined with line breaks, as
// LinesJoinWithLineBreaks checks.
void Exec(TImpQuery& q, std::initializer_list<std::string> lines) {
    q.SetActive(false);
    q.SQL().Clear();
    for (const auto& l : lines) q.SQL().Add(l);
    q.ExecSQL();
}

}  // namespace

// Each case pairs a kind with the exact literal it must produce. For ACCESS the literal is a day
// number whose fraction is the time of day: noon adds 0.5 to the midnight value, with ten
// decimals.
TEST(DateToSQL, LiteralOfEachDatabaseKind) {
    const TDateTime midnight = At(2024, 3, 15);
    const TDateTime afternoon = At(2024, 3, 15, 14, 5, 9, 870);  // milliseconds are dropped
    const TDateTime noon = At(2024, 3, 15, 12);
    struct Case {
        const char* kind;
        TDateTime value;
        const char* literal;
    };
    const Case cases[] = {
        {"DEFAULT", midnight, "'03/15/2024'"},
        {"DEFAULT", afternoon, "'03/15/2024 14:05:09'"},
        {"INTERBASE", afternoon, "'03/15/2024 14:05:09'"},
        {"SQLSERVER", midnight, "'03/15/2024'"},
        {"MYSQL", midnight, "'2024-03-15 00:00:00'"},
        {"MYSQL", afternoon, "'2024-03-15 14:05:09'"},
        {"SYBASE", afternoon, "'2024-03-15 14:05:09'"},
        {"ORACLE", midnight, "'15/03/24'"},
        {"ORACLE", afternoon, "'15/03/24 14:05:09'"},
        {"ACCESS", noon, "45366.5000000000"},
        {"ACCESS", midnight, "45366.0000000000"},
        // Kinds without a format of their own get the ISO literal, time always present.
        {"", midnight, "'2024-03-15 00:00:00'"},
        {"DBF", afternoon, "'2024-03-15 14:05:09'"},
        {"default", afternoon, "'2024-03-15 14:05:09'"},  // kinds compare exactly
    };
    // The kind is streamed on failure so that an empty kind shows as ''.
    for (const auto& c : cases) {
        EXPECT_EQ(foundation::DateToSQL(c.kind, c.value), c.literal) << "kind '" << c.kind << "'";
    }
}

// A date-time read from a stored number out of the calendar gives no literal at all.
TEST(DateToSQL, RefusesNumbersOutsideTheCalendar) {
    // Both a huge finite value and NaN must raise std::out_of_range for every kind, including the
    // empty kind that takes the ISO form.
    for (const char* kind : {"DEFAULT", "ORACLE", "ACCESS", "MYSQL", ""}) {
        EXPECT_THROW(foundation::DateToSQL(kind, platform::TDateTime(1e20)), std::out_of_range) << kind;
        EXPECT_THROW(foundation::DateToSQL(kind, platform::TDateTime(std::nan(""))), std::out_of_range) << kind;
    }
}

TEST(DateToSQL, IgnoresTheDesktopsDecimalComma) {
    // Two comma settings are active at once: the helper's for the C library and, through
    // CommaDecimals, the global C++ locale. Neither formatting path may put a comma into a
    // literal.
    testsupport::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no decimal-comma locale could be made";
    // std::locale::global returns the locale it replaces, and that locale is put back right after
    // the two calls, before any check runs.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    const std::string access = foundation::DateToSQL("ACCESS", At(2024, 3, 15, 12));
    const std::string mysql = foundation::DateToSQL("MYSQL", At(2024, 3, 15, 12));
    std::locale::global(previous);
    EXPECT_EQ(access, "45366.5000000000");
    EXPECT_EQ(mysql, "'2024-03-15 12:00:00'");
}

// Only single quotes are doubled and the result is wrapped in single quotes. Double quotes,
// backticks and backslashes pass through, and empty input gives ''.
TEST(QuoteSQL, DoublesQuotesAndChangesNothingElse) {
    EXPECT_EQ(TImpQuery::QuoteSQL("O'Neil"), "'O''Neil'");
    EXPECT_EQ(TImpQuery::QuoteSQL(""), "''");
    EXPECT_EQ(TImpQuery::QuoteSQL(" a \"b\" `c` \\ "), "' a \"b\" `c` \\ '");
    EXPECT_EQ(TImpQuery::QuoteSQL("''"), "''''''");
}

// Writes two rows, the second with every column but the key left NULL, then reads them in key
// order. The NULLs must read as an empty string, 0, 0.0 and a default TDateTime, while IsNull
// still reports them.
TEST_F(ImpQueryDb, RowsReadFieldByFieldWithNullsAsZero) {
    TImpQuery q(ado, false);
    EXPECT_EQ(q.DatabaseKind(), "");  // SQLite3 is none of the recognised products
    Exec(q, {"create table NOMBRESNAVELOS(", "idNombreBarco integer not null", ", NombreBarco varchar(30)",
            ", peso float", ", fecha DateTime);"});
    Exec(q, {"insert into NOMBRESNAVELOS(idNombreBarco)", "values(1)"});
    // SQLite keeps the trailing backslash as an ordinary character; the MariaDB round trip covers
    // the case where a backslash could escape a quote.
    Exec(q, {"update NOMBRESNAVELOS set NombreBarco = " + TImpQuery::QuoteSQL("O'Neil \\"),
            ", peso = 12345.5", ", fecha = " + q.DateToSQL(At(2024, 3, 15, 14, 5, 9)), "where idNombreBarco = 1"});
    Exec(q, {"insert into NOMBRESNAVELOS(idNombreBarco)", "values(2)"});

    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select * from NOMBRESNAVELOS");
    q.SQL().Add("order by idNombreBarco");
    q.SetActive(true);
    ASSERT_FALSE(q.Eof());
    // Field names match without regard to letter case: upper, lower and mixed spellings all find
    // their columns.
    EXPECT_EQ(q.FieldByName("IDNOMBREBARCO").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("nombrebarco").AsString(), "O'Neil \\");
    EXPECT_DOUBLE_EQ(q.FieldByName("peso").AsFloat(), 12345.5);
    EXPECT_EQ(q.FieldByName("fecha").AsDateTime(), At(2024, 3, 15, 14, 5, 9));
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NombreBarco").AsString(), "");
    EXPECT_EQ(q.FieldByName("peso").AsFloat(), 0.0);
    EXPECT_EQ(q.FieldByName("fecha").AsDateTime(), TDateTime{});
    EXPECT_EQ(q.FieldByName("NombreBarco").AsInteger(), 0);
    EXPECT_TRUE(q.FieldByName("peso").IsNull());
    q.Next();
    EXPECT_TRUE(q.Eof());
    q.Next();  // at the end, nothing moves
    EXPECT_TRUE(q.Eof());

    // The max of an empty selection is NULL and reads as 0.
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select max(idNombreBarco) as maxid from NOMBRESNAVELOS where idNombreBarco > 5");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("maxid").AsInteger(), 0);
}

// FieldByName throws EDatabaseError both for an unknown name and for any name once the query is
// closed.
TEST_F(ImpQueryDb, MissingFieldThrows) {
    TImpQuery q(ado, false);
    q.SQL().Add("select 1 as uno");
    q.SetActive(true);
    EXPECT_THROW(q.FieldByName("dos"), EDatabaseError);
    q.SetActive(false);
    EXPECT_THROW(q.FieldByName("uno"), EDatabaseError);
}

// Names compare without letter case, so A clashes with a. The lookup must return the first such
// column, value 1, whatever order the fields are asked for in.
TEST_F(ImpQueryDb, FirstColumnOfANameWins) {
    TImpQuery q(ado, false);
    q.SQL().Add("select 1 as a, 2 as b, 3 as A");
    q.SetActive(true);
    // Read in column order, as row classes do, and out of order.
    EXPECT_EQ(q.FieldByName("a").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("b").AsInteger(), 2);
    EXPECT_EQ(q.FieldByName("A").AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("B").AsInteger(), 2);
}

// Parameter names in the text and in Params match without letter case, so both :Valor and :valor
// take the single VALOR=42 entry. Closing the query empties Params, so the next open starts with
// none.
TEST_F(ImpQueryDb, ParametersApplyOnOpenAndClearOnClose) {
    TImpQuery q(ado, false);
    q.SQL().Add("select :Valor as v, :valor as w");
    q.Params().Add("VALOR=42");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("v").AsInteger(), 42);
    EXPECT_EQ(q.FieldByName("w").AsInteger(), 42);
    q.SetActive(false);
    EXPECT_EQ(q.Params().Count(), 0u);
}

// Clearing SQL() on an open query closes it as a side effect, so Active() turns false without any
// SetActive(false) call.
TEST_F(ImpQueryDb, ChangingTheTextClosesTheQuery) {
    TImpQuery q(ado, false);
    q.SQL().Add("select 1 as uno");
    q.SetActive(true);
    EXPECT_TRUE(q.Active());
    q.SQL().Clear();
    EXPECT_FALSE(q.Active());
    q.SQL().Add("select 2 as dos");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("dos").AsInteger(), 2);
}

TEST_F(ImpQueryDb, LinesJoinWithLineBreaks) {
    std::vector<std::string> seen;
    // The observer records each statement text that reaches the connection; the last one must be
    // the joined CREATE TABLE.
    ado.Connection().SetStatementObserver([&](const std::string& s) { seen.push_back(s); });
    TImpQuery q(ado, false);
    Exec(q, {"create table t(", "id integer not null", ", x varchar(3));"});
    EXPECT_EQ(seen.back(), "create table t(\nid integer not null\n, x varchar(3));");
}

// The ODBC error reaches the caller unwrapped rather than as EDatabaseError, and the failed open
// must leave the query closed.
TEST_F(ImpQueryDb, DatabaseErrorsReachTheCaller) {
    TImpQuery q(ado, false);
    q.SQL().Add("select * from no_such_table");
    EXPECT_THROW(q.SetActive(true), platform::odbc::OdbcError);
    EXPECT_FALSE(q.Active());
}

// Two queries share one connection. An open select must not block an insert on it, and the open
// result still shows its first row.
TEST_F(ImpQueryDb, InsertWhileTheTableProbeStaysOpen) {
    TImpQuery probe(ado, false), writer(ado, false);
    Exec(writer, {"create table t(id integer not null)"});
    Exec(writer, {"insert into t(id) values(1)"});
    probe.SQL().Add("select * from t");
    probe.SetActive(true);  // the table probe stays open
    Exec(writer, {"insert into t(id) values(2)"});
    EXPECT_EQ(probe.FieldByName("id").AsInteger(), 1);

    // The write is committed at once: another connection sees it.
    TADOConnectionEx other;
    // Same data source, separate connection: a count of 2 shows the insert is committed even while
    // the probe's select stays open.
    other.SetConnectionString(ado.ConnectionString());
    other.Open();
    TImpQuery count(other, false);
    count.SQL().Add("select count(*) as n from t");
    count.SetActive(true);
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 2);
}

// The Transaction goes out of scope at the closing brace without a commit, and the count
// afterwards is 0. This shows that Connection() exposes the same connection the query's statements
// run on.
TEST_F(ImpQueryDb, TransactionThroughTheQuerysConnection) {
    TImpQuery q(ado, false);
    Exec(q, {"create table t(id integer not null)"});
    {
        platform::odbc::Transaction tx(q.Connection());
        Exec(q, {"insert into t(id) values(1)"});
    }
    q.SQL().Clear();
    q.SQL().Add("select count(*) as n from t");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("n").AsInteger(), 0);
}

// Stores a connection in the process-wide DBCarga slot, then opens one query by its name and one
// on the connection object. A name with no connection reports the kind DEFAULT and refuses to
// open.
TEST(ImpQueryBde, RunsOnTheDatabaseOfAName) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    auto db = DBConn::Create();
    db->SetAlias("VORDAL");
    db->SetUsuario("sysdba");
    db->SetPassword("tidewords");
    // Connect takes the name that queries constructed from a string later look the connection up
    // by.
    ASSERT_TRUE(db->Connect("__data_vordal"));
    foundation::DBCarga() = std::move(db);

    TImpQuery q("__data_vordal");
    EXPECT_EQ(q.DatabaseKind(), "");
    q.SQL().Add("select 7 as siete");
    q.SetActive(true);
    EXPECT_EQ(q.FieldByName("SIETE").AsInteger(), 7);

    TImpQuery viaConn(*foundation::DBCarga());
    viaConn.SQL().Add("select 8 as ocho");
    viaConn.SetActive(true);
    EXPECT_EQ(viaConn.FieldByName("ocho").AsInteger(), 8);

    TImpQuery unknown("__otra");
    EXPECT_EQ(unknown.DatabaseKind(), "DEFAULT");
    unknown.SQL().Add("select 1");
    EXPECT_THROW(unknown.SetActive(true), EDatabaseError);
    // Emptying the global slot keeps this connection out of later tests.
    foundation::DBCarga().reset();
}

// A query keeps working when its database is connected again (a new connection, possibly at
// the old one's address).
TEST(ImpQueryBde, RunsAgainAfterTheDatabaseIsConnectedAgain) {
    OdbcSandbox sandbox;
    sandbox.AddSqliteDsn("VORDAL");
    auto& carga = foundation::DBCarga();
    carga = DBConn::Create();
    carga->SetAlias("VORDAL");
    ASSERT_TRUE(carga->Connect("__data_vordal"));
    TImpQuery byName("__data_vordal");
    TImpQuery byConn(*carga);
    // Three rounds, each ending with a fresh Connect under the same name. Both queries must reach
    // the current connection every time, for a select and for ExecSQL.
    for (int round = 0; round < 3; ++round) {
        for (TImpQuery* q : {&byName, &byConn}) {
            q->SetActive(false);
            q->SQL().Clear();
            q->SQL().Add("select 7 as siete");
            q->SetActive(true);
            EXPECT_EQ(q->FieldByName("siete").AsInteger(), 7) << "round " << round;
            q->SQL().Clear();
            q->SQL().Add("create table if not exists t(id integer)");
            EXPECT_NO_THROW(q->ExecSQL()) << "round " << round;
        }
        ASSERT_TRUE(carga->Connect("__data_vordal"));
    }
    carga.reset();
}

// A query connection to a fresh database on the MariaDB test server.
class ImpQueryMariaDB : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp marks the test skipped rather than failed and keeps its body from
        // running.
        if (!testsupport::MariaDbAvailable()) GTEST_SKIP() << "no MariaDB test server";
        sandbox.AddMariaDbDsn("CARGAMARIA");
        ado.SetConnectionString("Provider=MSDASQL;Password=tidewords;User ID=sysdba;Data Source=CARGAMARIA");
        ado.Open();
    }
    OdbcSandbox sandbox;
    TADOConnectionEx ado;
};

// Same round trip as on SQLite, with an extra text column left NULL. The stored name mixes
// backslashes and a quote and must read back unchanged.
TEST_F(ImpQueryMariaDB, RoundTripThroughTheQuery) {
    TImpQuery q(ado, false);
    Exec(q, {"create table navelos(", "idBarco integer not null", ", nombre varchar(30)", ", peso float",
            ", eta DateTime", ", nota varchar(10));"});
    Exec(q, {"insert into navelos(idBarco)", "values(1)"});
    // A text ending in a backslash must not end its literal early.
    Exec(q, {"update navelos set nombre = " + TImpQuery::QuoteSQL("C:\\'x\\"), ", peso = 12345.5",
            ", eta = " + q.DateToSQL(At(2024, 3, 15, 14, 5, 9)), "where idBarco = 1"});
    q.SQL().Clear();
    q.SQL().Add("select * from NAVELOS B where b.idBarco = 1");
    q.SetActive(true);
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("NOMBRE").AsString(), "C:\\'x\\");
    EXPECT_DOUBLE_EQ(q.FieldByName("peso").AsFloat(), 12345.5);
    EXPECT_EQ(q.FieldByName("eta").AsDateTime(), At(2024, 3, 15, 14, 5, 9));
    EXPECT_EQ(q.FieldByName("nota").AsString(), "");
    EXPECT_EQ(q.FieldByName("nota").AsInteger(), 0);
}

// Like the SQLite variant, but the probe also moves on to its second row after the third insert.
TEST_F(ImpQueryMariaDB, InsertWhileTheTableProbeStaysOpen) {
    TImpQuery probe(ado, false), writer(ado, false);
    Exec(writer, {"create table t(id integer not null)"});
    Exec(writer, {"insert into t(id) values(1)"});
    Exec(writer, {"insert into t(id) values(2)"});
    probe.SQL().Add("select * from t order by id");
    probe.SetActive(true);
    Exec(writer, {"insert into t(id) values(3)"});
    EXPECT_EQ(probe.FieldByName("id").AsInteger(), 1);
    probe.Next();
    EXPECT_EQ(probe.FieldByName("id").AsInteger(), 2);

    // The write is committed at once: another connection sees it.
    TADOConnectionEx other;
    other.SetConnectionString(ado.ConnectionString());
    other.Open();
    TImpQuery count(other, false);
    count.SQL().Add("select count(*) as n from t");
    count.SetActive(true);
    EXPECT_EQ(count.FieldByName("n").AsInteger(), 3);
}

namespace {
// Floats and date-times written and read back while the C library uses a decimal comma.
void RoundTripUnderDecimalComma(TADOConnectionEx& ado) {
    testsupport::DecimalCommaLocale comma;
    ASSERT_TRUE(comma.active()) << "no decimal-comma locale could be made";
    TImpQuery q(ado, false);
    // Numbers are written as dot literals in the SQL. The text column holds '1.5', which AsFloat
    // must still parse as 1.5.
    Exec(q, {"create table pesos(id integer not null, peso float, bruto double precision, nota varchar(20))"});
    Exec(q, {"insert into pesos(id, peso, bruto, nota) values(1, 12345.5, 0.125, '1.5')"});
    q.SQL().Clear();
    q.SQL().Add("select * from pesos");
    q.SetActive(true);
    EXPECT_DOUBLE_EQ(q.FieldByName("peso").AsFloat(), 12345.5);
    EXPECT_DOUBLE_EQ(q.FieldByName("bruto").AsFloat(), 0.125);
    // AsString of a double must give a dot, not the locale's comma.
    EXPECT_EQ(q.FieldByName("bruto").AsString(), "0.125");
    EXPECT_DOUBLE_EQ(q.FieldByName("nota").AsFloat(), 1.5);
}
}  // namespace

TEST_F(ImpQueryDb, FloatsSurviveADecimalCommaLocale) { RoundTripUnderDecimalComma(ado); }

TEST_F(ImpQueryMariaDB, FloatsSurviveADecimalCommaLocale) {
    RoundTripUnderDecimalComma(ado);
}

namespace {

// A probe sees the first row only, and the next statement of the same query sees every row.
void FirstRowOnlyThenAll(TADOConnectionEx& ado) {
    TImpQuery q(ado, false);
    Exec(q, {"create table probe(id integer not null)"});
    for (int id = 1; id <= 3; ++id) Exec(q, {"insert into probe(id) values(" + std::to_string(id) + ")"});
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select * from probe order by id");
    // OpenFirstRowOnly opens with a one-row limit: after the first row Next reaches Eof, although
    // three rows match.
    q.OpenFirstRowOnly();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 1);
    q.Next();
    EXPECT_TRUE(q.Eof());

    // Reopening with SetActive must not carry the limit over, so all three rows come back.
    q.SetActive(false);
    q.SetActive(true);
    int rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, 3);

    // A failing probe leaves no limit behind either.
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select * from missing_table");
    // The probe fails on the missing table. The plain open that follows must still see every row.
    EXPECT_ANY_THROW(q.OpenFirstRowOnly());
    q.SQL().Clear();
    q.SQL().Add("select * from probe");
    q.SetActive(true);
    rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, 3);
}

}  // namespace

TEST_F(ImpQueryDb, ProbeReadsTheFirstRowOnly) { FirstRowOnlyThenAll(ado); }

TEST_F(ImpQueryMariaDB, ProbeReadsTheFirstRowOnly) {
    FirstRowOnlyThenAll(ado);
}

namespace {

// What AsInteger gives for a field: the number, or the refusal's text.
std::string ReadAsInteger(const foundation::TField& field) {
    try {
        return std::to_string(field.AsInteger());
    } catch (const EDatabaseError& refused) {
        // Returns the refusal's text so the cases can compare whole messages, which name the table
        // and the column.
        return "refused: " + std::string(refused.what());
    }
}

// Builds the full refusal expected for an out-of-range integer; where is the parenthesised
// table-and-column part.
std::string Refused(const std::string& value, const std::string& where) {
    return "refused: '" + value + "' no es un valor entero válido " + where +
           ": el programa admite en ese campo enteros de -2147483648 a 2147483647.";
}

// Values at and just past the ends of the int range, as other software stores them in an
// integer column (SQLite keeps any 64-bit value there; MariaDB in a bigint), as text and as a
// double: the ends are read, anything past them is refused with the table, column and value,
// never cut to 32 bits (4294967337 would read as 41, 2147483648 as -2147483648).
void ValuesAtTheEndsOfTheIntRange(TADOConnectionEx& ado, const std::string& integerType) {
    // Stores each value four ways in its own row: in the integer-typed column v, as text in t, as
    // a double in f, and computed as v + 0. Column n keeps the rows in case order.
    TImpQuery q(ado, false);
    Exec(q, {"create table limites (n integer, v " + integerType + ", t varchar(30), f double)"});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2147483647", "2147483647"},   {"2147483648", Refused("2147483648", "(tabla limites, campo v)")},
        {"-2147483648", "-2147483648"}, {"-2147483649", Refused("-2147483649", "(tabla limites, campo v)")},
        {"4294967337", Refused("4294967337", "(tabla limites, campo v)")},
        {"9223372036854775807", Refused("9223372036854775807", "(tabla limites, campo v)")},
        {"0", "0"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string& v = cases[i].first;
        // The value goes in unquoted for v and f and quoted for t, so the database parses the same
        // digits into each type.
        Exec(q, {"insert into limites values (" + std::to_string(i) + ", " + v + ", '" + v + "', " + v + ")"});
    }
    q.SQL().Clear();
    q.SQL().Add("select n, v, t, f, v + 0 as calculado from limites order by n");
    q.SetActive(true);
    for (const auto& [value, expected] : cases) {
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(ReadAsInteger(q.FieldByName("v")), expected) << value;
        // The whole value is still there for a reader that takes 64 bits.
        EXPECT_EQ(std::to_string(q.FieldByName("v").AsLargeInt()), value);
        std::string asText = expected;
        // The text column's expected message is the one for v with the column name swapped; 7 is
        // the length of "campo v".
        if (const auto at = asText.find("campo v"); at != std::string::npos) asText.replace(at, 7, "campo t");
        EXPECT_EQ(ReadAsInteger(q.FieldByName("t")), asText) << value;
        // The f check is skipped for values of 15 or more characters: 9223372036854775807 has 19
        // digits and is not exactly representable as a double.
        if (value.size() < 15) {  // a double holds these exactly
            std::string asDouble = expected;
            if (const auto at = asDouble.find("campo v"); at != std::string::npos) asDouble.replace(at, 7, "campo f");
            EXPECT_EQ(ReadAsInteger(q.FieldByName("f")), asDouble) << value;
        }
        // A computed column belongs to no table: the refusal names the column alone.
        std::string computed = expected;
        if (const auto at = computed.find("(tabla limites, campo v)"); at != std::string::npos)
            computed.replace(at, 24, "(campo calculado)");
        EXPECT_EQ(ReadAsInteger(q.FieldByName("calculado")), computed) << value;
        q.Next();
    }
    EXPECT_TRUE(q.Eof());
}

}  // namespace

TEST_F(ImpQueryDb, ValuesPastTheIntRangeAreRefusedNotCut) { ValuesAtTheEndsOfTheIntRange(ado, "integer"); }

TEST_F(ImpQueryMariaDB, ValuesPastTheIntRangeAreRefusedNotCut) { ValuesAtTheEndsOfTheIntRange(ado, "bigint"); }

// Text that is not a number is refused in the same form, with the table; a double too large for
// any integer is refused also by AsLargeInt, instead of an undefined conversion.
TEST_F(ImpQueryDb, TextThatIsNotANumberAndHugeDoublesAreRefusedWithTheTable) {
    TImpQuery q(ado, false);
    Exec(q, {"create table raros (t varchar(10), f double)"});
    Exec(q, {"insert into raros values ('41abc', 1e300)"});
    q.SQL().Clear();
    q.SQL().Add("select * from raros");
    q.SetActive(true);
    // A non-number gets the message without the range sentence that Refused appends for
    // out-of-range values.
    EXPECT_EQ(ReadAsInteger(q.FieldByName("t")),
              "refused: '41abc' no es un valor entero válido (tabla raros, campo t)");
    try {
        (void)q.FieldByName("f").AsLargeInt();
        ADD_FAILURE() << "1e300 was read as an integer";
    } catch (const EDatabaseError& refused) {
        // rfind(..., 0) == 0 checks only that the message starts with this text. The double is
        // shown as 1e+300.
        EXPECT_EQ(std::string(refused.what()).rfind("'1e+300' no es un valor entero válido (tabla raros, campo f)", 0), 0U)
            << refused.what();
    }
}
