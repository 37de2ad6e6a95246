#include "platform/foundation/database/HeldStatement.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "platform/foundation/database/DatabaseConnection.h"
#include "platform/foundation/runtime/Reset.h"

namespace platform {
namespace {

constexpr const char* kResetKey = "platform.database.heldStatements";

// Every holder of the process; read and changed under the database lock. Never destroyed,
// so holders in statics can leave it at exit in any order.
std::vector<HeldStatement*>& holders() {
    static auto* list = [] {
        registerReset(kResetKey, [] { HeldStatement::releaseAll(); });
        return new std::vector<HeldStatement*>;
    }();
    return *list;
}

}  // namespace

HeldStatement::HeldStatement(std::string sql, bool keepsBindings) : sql_(std::move(sql)), keepsBindings_(keepsBindings) {
    DatabaseLock lock;
    holders().push_back(this);
}

HeldStatement::~HeldStatement() {
    DatabaseLock lock;
    auto& list = holders();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    statement_.finalize();
}

bool HeldStatement::isPrepared() const { return statement_.isPrepared(); }

void HeldStatement::release() {
    DatabaseLock lock;
    statement_.finalize();
    statement_ = Statement();  // also lets go of the connection
}

void HeldStatement::releaseAll() {
    DatabaseLock lock;
    for (HeldStatement* holder : holders()) holder->release();
}

void HeldStatement::releaseOn(const detail::Connection* connection) {
    DatabaseLock lock;
    for (HeldStatement* holder : holders()) {
        if (holder->statement_.connection_.get() == connection) holder->release();
    }
}

HeldStatement::Use HeldStatement::use(Database& db) { return Use(*this, db); }

HeldStatement::Use::Use(HeldStatement& holder, Database& db) : lock_(databaseMutex()), holder_(&holder) {
    if (holder.inUse_) {
        // The same text reached again while its rows are being read: a statement of its own.
        nested_ = true;
        own_.emplace(db.prepare(holder.sql_));
        statement_ = &*own_;
    } else {
        Statement& kept = holder.statement_;
        if (!kept.isPrepared() || kept.connection_ != db.connection_) {
            kept = db.prepare(holder.sql_);  // a failure leaves it empty: the next use retries
            // Every use binds every parameter: what one use bound stays for the next.
            if (holder.keepsBindings_) kept.rememberBindings();
        }
        holder.inUse_ = true;
        statement_ = &kept;
    }
    if (!statement_->isPrepared()) error_ = statement_->prepareResult();
}

HeldStatement::Use::~Use() {
    if (nested_) return;  // own_ finalises itself, still under the lock
    if (holder_->statement_.isPrepared()) {
        holder_->statement_.reset();
        if (!holder_->keepsBindings_) holder_->statement_.clearBindings();
    }
    holder_->inUse_ = false;
}

}  // namespace platform
