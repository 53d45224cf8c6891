// Query wrapper against the sqlite3 C API on the same SQLite file, in the same run:
//  (a) reading 200,000 rows of a 20-column table field by field;
//  (b) saving 5,000 rows with the row classes' statements (select max, insert of the key,
//      update of every column), through the wrapper in autocommit and inside one transaction,
//      against the C API with prepared statements inside one transaction.
// Prints each figure and each ratio, each the median of several runs with its spread
// (BenchFigures.h). Arguments: [rows-to-read] [rows-to-save].

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchFigures.h"
#include "foundation/ADOConnectionEx.h"
#include "foundation/ImpQuery.h"
#include "platform/DateTime.h"
#include "platform/NumberText.h"

using foundation::TADOConnectionEx;
using foundation::TImpQuery;

namespace {

constexpr int kColumns = 20;
// Column layout: id, then 7 texts, 6 integers, 4 floats, 2 date-times.
enum class Type { Int, Text, Float, Date };
Type TypeOf(int column) {
    if (column == 0) return Type::Int;
    if (column <= 7) return Type::Text;
    if (column <= 13) return Type::Int;
    if (column <= 17) return Type::Float;
    return Type::Date;
}
std::string NameOf(int column) { return column == 0 ? "id" : "c" + std::to_string(column); }

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(1);
    }
}

std::string CreateTable(const std::string& table) {
    std::string sql = "create table " + table + "(id integer not null";
    for (int c = 1; c < kColumns; ++c) {
        const char* type = TypeOf(c) == Type::Text ? "varchar(30)" : TypeOf(c) == Type::Int ? "integer"
                           : TypeOf(c) == Type::Float ? "float" : "DateTime";
        sql += ", " + NameOf(c) + " " + type;
    }
    return sql + ")";
}

// Texts of a date-time column as SQLite holds them, read back the way the wrapper's driver does.
platform::TDateTime ParseIso(const unsigned char* t) {
    if (!t) return {};
    auto n = [&](int pos, int len) {
        int v = 0;
        for (int i = pos; i < pos + len; ++i) v = v * 10 + (t[i] - '0');
        return v;
    };
    return platform::EncodeDateTime({n(0, 4), n(5, 2), n(8, 2), n(11, 2), n(14, 2), n(17, 2), 0})
        .value_or(platform::TDateTime{});
}

struct Checksum {
    double sum = 0;
    std::size_t chars = 0;
};

Checksum ReadWithWrapper(TImpQuery& q) {
    Checksum c;
    std::vector<std::string> names;
    for (int i = 0; i < kColumns; ++i) names.push_back(NameOf(i));
    q.SetActive(false);
    q.SQL().Clear();
    q.SQL().Add("select * from lectura");
    q.SetActive(true);
    while (!q.Eof()) {
        for (int i = 0; i < kColumns; ++i) {
            switch (TypeOf(i)) {
                case Type::Int: c.sum += q.FieldByName(names[i]).AsInteger(); break;
                case Type::Text: c.chars += q.FieldByName(names[i]).AsString().size(); break;
                case Type::Float: c.sum += q.FieldByName(names[i]).AsFloat(); break;
                case Type::Date: c.sum += q.FieldByName(names[i]).AsDateTime().value; break;
            }
        }
        q.Next();
    }
    q.SetActive(false);
    return c;
}

Checksum ReadWithCApi(sqlite3* db) {
    Checksum c;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, "select * from lectura", -1, &st, nullptr), db, "prepare");
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < kColumns; ++i) {
            switch (TypeOf(i)) {
                case Type::Int: c.sum += sqlite3_column_int(st, i); break;
                case Type::Text: {
                    const unsigned char* t = sqlite3_column_text(st, i);
                    c.chars += t ? std::string(reinterpret_cast<const char*>(t)).size() : 0;
                    break;
                }
                case Type::Float: c.sum += sqlite3_column_double(st, i); break;
                case Type::Date: c.sum += ParseIso(sqlite3_column_text(st, i)).value; break;
            }
        }
    }
    sqlite3_finalize(st);
    return c;
}

std::string TextValue(int row, int column) {
    return "Texto " + std::to_string(row) + "-" + std::to_string(column) + " O'Neil";
}
double FloatValue(int row, int column) { return row * 1.25 + column; }
platform::TDateTime DateValue(int row) { return platform::TDateTime(45366.0 + row % 1000 + 0.5); }

// The row-class save: select max, insert the key, update every column.
void SaveWithWrapper(TImpQuery& q, int rows) {
    for (int r = 0; r < rows; ++r) {
        q.SetActive(false);
        q.SQL().Clear();
        q.SQL().Add("select max(id) as maxid from grabacion");
        q.SetActive(true);
        const int key = q.FieldByName("maxid").AsInteger() + 1;
        q.SetActive(false);
        q.SQL().Clear();
        q.SQL().Add("insert into grabacion(id)");
        q.SQL().Add("values(" + platform::FormatInt(key) + ")");
        q.ExecSQL();
        q.SQL().Clear();
        for (int c = 1; c < kColumns; ++c) {
            std::string value;
            switch (TypeOf(c)) {
                case Type::Int: value = platform::FormatInt(r * 7 + c); break;
                case Type::Text: value = TImpQuery::QuoteSQL(TextValue(r, c)); break;
                case Type::Float: value = platform::FormatFloat(FloatValue(r, c)); break;
                case Type::Date: value = q.DateToSQL(DateValue(r)); break;
            }
            q.SQL().Add((c == 1 ? "update grabacion set " : ", ") + NameOf(c) + " = " + value);
        }
        q.SQL().Add("where id = " + platform::FormatInt(key));
        q.ExecSQL();
    }
}

void SaveWithCApi(sqlite3* db, int rows) {
    sqlite3_stmt* maxSt = nullptr;
    sqlite3_stmt* insertSt = nullptr;
    sqlite3_stmt* updateSt = nullptr;
    Check(sqlite3_prepare_v2(db, "select max(id) as maxid from grabacion_c", -1, &maxSt, nullptr), db, "prepare");
    Check(sqlite3_prepare_v2(db, "insert into grabacion_c(id) values(?)", -1, &insertSt, nullptr), db, "prepare");
    std::string update = "update grabacion_c set ";
    for (int c = 1; c < kColumns; ++c) update += (c == 1 ? "" : ", ") + NameOf(c) + " = ?";
    update += " where id = ?";
    Check(sqlite3_prepare_v2(db, update.c_str(), -1, &updateSt, nullptr), db, "prepare");
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        Check(sqlite3_step(maxSt), db, "max");
        const int key = sqlite3_column_int(maxSt, 0) + 1;
        sqlite3_reset(maxSt);
        sqlite3_bind_int(insertSt, 1, key);
        Check(sqlite3_step(insertSt), db, "insert");
        sqlite3_reset(insertSt);
        for (int c = 1; c < kColumns; ++c) {
            switch (TypeOf(c)) {
                case Type::Int: sqlite3_bind_int(updateSt, c, r * 7 + c); break;
                case Type::Text: {
                    const std::string t = TextValue(r, c);
                    sqlite3_bind_text(updateSt, c, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                case Type::Float: sqlite3_bind_double(updateSt, c, FloatValue(r, c)); break;
                case Type::Date: {
                    const std::string t = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", DateValue(r));
                    sqlite3_bind_text(updateSt, c, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        sqlite3_bind_int(updateSt, kColumns, key);
        Check(sqlite3_step(updateSt), db, "update");
        sqlite3_reset(updateSt);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(maxSt);
    sqlite3_finalize(insertSt);
    sqlite3_finalize(updateSt);
}

// The C API running the wrapper's own statement texts, each prepared anew (the floor for
// statements that carry their values as literals).
void SaveTextsWithCApi(sqlite3* db, int rows) {
    auto run = [&](const std::string& sql, int* out) {
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        Check(sqlite3_step(st), db, "step");
        if (out) *out = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    };
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        int max = 0;
        run("select max(id) as maxid from grabacion_x", &max);
        const int key = max + 1;
        run("insert into grabacion_x(id)\nvalues(" + platform::FormatInt(key) + ")", nullptr);
        std::string update;
        for (int c = 1; c < kColumns; ++c) {
            std::string value;
            switch (TypeOf(c)) {
                case Type::Int: value = platform::FormatInt(r * 7 + c); break;
                case Type::Text: value = TImpQuery::QuoteSQL(TextValue(r, c)); break;
                case Type::Float: value = platform::FormatFloat(FloatValue(r, c)); break;
                case Type::Date: value = foundation::DateToSQL("", DateValue(r)); break;
            }
            update += (c == 1 ? "update grabacion_x set " : "\n, ") + NameOf(c) + " = " + value;
        }
        run(update + "\nwhere id = " + platform::FormatInt(key), nullptr);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
}

void Fill(sqlite3* db, int rows) {
    Check(sqlite3_exec(db, CreateTable("lectura").c_str(), nullptr, nullptr, nullptr), db, "create");
    std::string insert = "insert into lectura values(?";
    for (int c = 1; c < kColumns; ++c) insert += ", ?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");
    Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
    for (int r = 0; r < rows; ++r) {
        sqlite3_bind_int(st, 1, r + 1);
        for (int c = 1; c < kColumns; ++c) {
            switch (TypeOf(c)) {
                case Type::Int: sqlite3_bind_int(st, c + 1, r * 3 + c); break;
                case Type::Text: {
                    const std::string t = TextValue(r, c);
                    sqlite3_bind_text(st, c + 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
                case Type::Float: sqlite3_bind_double(st, c + 1, FloatValue(r, c)); break;
                case Type::Date: {
                    const std::string t = platform::FormatDateTime("yyyy-mm-dd hh:nn:ss", DateValue(r));
                    sqlite3_bind_text(st, c + 1, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
                    break;
                }
            }
        }
        Check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_finalize(st);
}

}  // namespace

int main(int argc, char** argv) {
    const int readRows = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int saveRows = argc > 2 ? std::atoi(argv[2]) : 5000;

    // A private ODBC configuration with one SQLite DSN.
    char pattern[] = "/tmp/navelos-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string dir = pattern;
    const std::string file = dir + "/bench.db";
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "";
    std::ofstream(dir + "/odbc-user.ini") << "[BENCH]\nDriver=SQLite3\nDatabase=" << file
                                          << "\nTimeout=5000\nJournalMode=WAL\nNoCreat=1\n";
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc-user.ini").c_str(), 1);
    unsetenv("ODBCINSTINI");

    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return 1;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    Fill(db, readRows);
    // The saved tables have the unique index on the key that every owned table has.
    for (const std::string table : {"grabacion", "grabacion_c", "grabacion_x"}) {
        Check(sqlite3_exec(db, CreateTable(table).c_str(), nullptr, nullptr, nullptr), db, "create");
        const std::string index = "create unique index " + table + "PX on " + table + " (id)";
        Check(sqlite3_exec(db, index.c_str(), nullptr, nullptr, nullptr), db, "index");
    }

    TADOConnectionEx ado;
    ado.SetConnectionString("Provider=MSDASQL.1;Password=tidewords;Persist Security Info=True;User ID=sysdba;Data Source=BENCH");
    ado.Open();
    TImpQuery q(ado, false);

    std::printf("SQLite through the query wrapper (ODBC) against the sqlite3 C API, same file, same run\n");

    constexpr int kRuns = 5;
    const auto clear = [&](const char* table) {
        Check(sqlite3_exec(db, (std::string("delete from ") + table).c_str(), nullptr, nullptr, nullptr), db,
              "delete");
    };

    // (a) reading, the two ways taking turns so that a slow moment of the machine hits both
    bool agree = true;
    std::vector<double> wrapperRuns, cRuns;
    for (int run = 0; run < kRuns; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        const Checksum viaWrapper = ReadWithWrapper(q);
        wrapperRuns.push_back(Seconds(t0));
        t0 = std::chrono::steady_clock::now();
        const Checksum viaC = ReadWithCApi(db);
        cRuns.push_back(Seconds(t0));
        agree = agree && viaWrapper.chars == viaC.chars && std::abs(viaWrapper.sum - viaC.sum) <= 1e-6 * std::abs(viaC.sum);
    }
    if (!agree) {
        std::fprintf(stderr, "the two reads disagree\n");
        return 1;
    }
    const bench::Figure readWrapper = bench::FigureOf(wrapperRuns);
    const bench::Figure readC = bench::FigureOf(cRuns);
    std::printf("(a) read %d rows x %d columns:\n", readRows, kColumns);
    std::printf("    wrapper  %s\n", bench::Text(readWrapper).c_str());
    std::printf("    C API    %s\n", bench::Text(readC).c_str());
    std::printf("    ratio    %s (goal <= 2.0x)\n", bench::RatioText(bench::Ratio(readWrapper, readC)).c_str());

    // (b) saving, each way into an emptied table
    const bench::Figure saveC = bench::Time(kRuns, [&] { SaveWithCApi(db, saveRows); }, [&] { clear("grabacion_c"); });
    const bench::Figure saveTexts =
        bench::Time(kRuns, [&] { SaveTextsWithCApi(db, saveRows); }, [&] { clear("grabacion_x"); });
    const bench::Figure saveTx = bench::Time(
        kRuns,
        [&] {
            platform::odbc::Transaction tx(q.Connection());
            SaveWithWrapper(q, saveRows);
            tx.Commit();
        },
        [&] { clear("grabacion"); });
    const bench::Figure saveAuto = bench::Time(3, [&] { SaveWithWrapper(q, saveRows); }, [&] { clear("grabacion"); });

    std::printf("(b) save %d rows (select max, insert key, update %d columns):\n", saveRows, kColumns - 1);
    std::printf("    C API, prepared, one transaction   %s\n", bench::Text(saveC).c_str());
    std::printf("    C API, same texts prepared anew    %s, ratio %s (the floor for literal statements)\n",
                bench::Text(saveTexts).c_str(), bench::RatioText(bench::Ratio(saveTexts, saveC)).c_str());
    std::printf("    wrapper, one transaction           %s, ratio %s (goal <= 3.0x)\n", bench::Text(saveTx).c_str(),
                bench::RatioText(bench::Ratio(saveTx, saveC)).c_str());
    std::printf("    wrapper, autocommit                %s, ratio %s\n", bench::Text(saveAuto).c_str(),
                bench::RatioText(bench::Ratio(saveAuto, saveC)).c_str());

    ado.Close();
    sqlite3_close(db);
    std::filesystem::remove_all(dir);
    return 0;
}
