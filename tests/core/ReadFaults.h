#pragma once
// Read faults for the store tests. While a ReadFaults lives, every connection the process
// opens gets the SQL function read_fault(text), which answers its argument; armed with a
// result code and a text, the row holding that text fails its step with that code. An armed
// SQLITE_INTERRUPT goes the way a cancel does: a progress handler on the connection stops the
// statement at its next step, so the rows before it have been read.
//
// routeObjectNames() puts the function into every read of the object rows: kiv_object becomes
// a view over the renamed table whose name column passes through read_fault.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <string>

#include "core/DatabaseSchema.h"
#include "platform/foundation/database/Database.h"

namespace coretest {

class ReadFaults {
public:
    ReadFaults() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&ReadFaults::install)); }
    ~ReadFaults() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&ReadFaults::install));
        disarm();
    }
    ReadFaults(const ReadFaults&) = delete;
    ReadFaults& operator=(const ReadFaults&) = delete;

    void arm(int code, const std::string& text) {
        state().text = text;
        state().interrupting = false;
        state().code = code;
    }
    void disarm() {
        state().code = SQLITE_OK;
        state().interrupting = false;
    }

    // The view over the object rows (on a connection of its own, closed again).
    static void routeObjectNames(const std::string& file) {
        platform::Database db;
        ASSERT_TRUE(db.open(file).ok());
        std::string columns;
        for (const auto& c : schema::table("kiv_object").columns) {
            if (!columns.empty()) columns += ",";
            columns += std::string(c.name) == "name" ? "read_fault(name) AS name" : c.name;
        }
        const std::string statements[] = {"ALTER TABLE kiv_object RENAME TO object_rows;",
                                          "CREATE VIEW kiv_object AS SELECT " + columns + " FROM object_rows;"};
        for (const std::string& sql : statements) {
            auto r = db.exec(sql);
            ASSERT_TRUE(r.ok()) << sql << ": " << r.message();
        }
    }

private:
    struct State {
        std::atomic<int> code{SQLITE_OK};
        std::string text;
        std::atomic<bool> interrupting{false};
    };
    static State& state() {
        static State s;
        return s;
    }

    static int install(sqlite3* db, char**, const sqlite3_api_routines*) {
        // One interrupt: the statement that met the armed row stops, later ones run.
        sqlite3_progress_handler(db, 1, [](void*) { return state().interrupting.exchange(false) ? 1 : 0; }, nullptr);
        return sqlite3_create_function(db, "read_fault", 1, SQLITE_UTF8, nullptr, &ReadFaults::readFault, nullptr,
                                       nullptr);
    }

    static void readFault(sqlite3_context* ctx, int, sqlite3_value** args) {
        const unsigned char* value = sqlite3_value_text(args[0]);
        const int code = state().code;
        if (code != SQLITE_OK && value != nullptr && state().text == reinterpret_cast<const char*>(value)) {
            if (code == SQLITE_INTERRUPT) {
                state().interrupting = true;
            } else {
                sqlite3_result_error(ctx, sqlite3_errstr(code), -1);
                sqlite3_result_error_code(ctx, code);
                return;
            }
        }
        sqlite3_result_value(ctx, args[0]);
    }
};

}  // namespace coretest
