#pragma once
// The data set of a query on an InterBase Express database (kind 5), served by Firebird: one
// statement and a transaction of the query's own on the borrowed database.
//
// The transaction starts when the query first runs something. A statement run by Execute is
// committed at once; a read ends (and its transaction commits) when the query closes, so that
// the next open sees what other queries have committed since. A statement that fails rolls
// the transaction back before the error reaches the caller. A read left open when the
// attachment is lost holds nobody up: the other queries' next statements attach again, and the
// read is cut off (its next row is an error that says the connection was lost; closing it
// ends it).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Firebird.h"

namespace foundation {

class IbxDataSet {
public:
    explicit IbxDataSet(platform::firebird::Database& database);
    IbxDataSet(const IbxDataSet&) = delete;
    IbxDataSet& operator=(const IbxDataSet&) = delete;

    // Runs the text and stands before its first row; false when it gives no result set (the
    // statement has then run and is left to the caller's next Close).
    bool Open(const std::string& sql);
    bool Fetch() { return statement_.Fetch(); }
    // Ends the read: the cursor closes and the transaction commits. Never throws: a transaction
    // that only read loses nothing when its commit fails and it is rolled back instead.
    void Close() noexcept;
    // Runs a statement and commits it.
    void Execute(const std::string& sql);

    const std::vector<platform::firebird::Column>& columns() const { return statement_.columns(); }
    const std::vector<platform::firebird::Value>& row() const { return statement_.row(); }
    int FindColumn(std::string_view name) const { return statement_.FindColumn(name); }
    long long RowCount() const { return statement_.RowCount(); }
    // The query's own transaction (active between the first statement and the commit).
    const platform::firebird::Transaction& transaction() const { return transaction_; }

private:
    platform::firebird::Transaction transaction_;
    platform::firebird::Statement statement_;
};

}  // namespace foundation
