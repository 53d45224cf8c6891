/*
 * Runs a query's statements on a Firebird transaction owned by the data set. Execute starts, runs
 * and commits in one call. Open leaves the transaction active until Close commits it. Any failure
 * rolls the transaction back before the error is passed on.
 */
#include "foundation/IbxQuery.h"

namespace foundation {

IbxDataSet::IbxDataSet(platform::firebird::Database& database)
    : transaction_(database), statement_(database, transaction_) {}

bool IbxDataSet::Open(const std::string& sql) {
    transaction_.Start();
    try {
        statement_.Execute(sql);
    } catch (...) {
        transaction_.Rollback();
        throw;
    }
    return statement_.HasResultSet();
}

void IbxDataSet::Close() noexcept {
    statement_.Close();
    if (!transaction_.Active()) return;
    try {
        transaction_.Commit();
    } catch (...) {
        transaction_.Rollback();
    }
}

void IbxDataSet::Execute(const std::string& sql) {
    // Close comes first, so a read still open commits before the new transaction starts.
    Close();
    transaction_.Start();
    try {
        statement_.Execute(sql);
        statement_.Close();
        transaction_.Commit();
    } catch (...) {
        transaction_.Rollback();
        throw;
    }
}

}  // namespace foundation
