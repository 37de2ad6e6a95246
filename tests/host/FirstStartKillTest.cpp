// The application's first start killed at many moments (by time, and as the store shows its
// first rows), then started again: every store ends holding the whole first content (the
// Desktop, its folders, the user guide) exactly as a clean first start leaves it, nothing
// missing and nothing twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/database/Database.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"

namespace firststartkilltest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// What a store holds, as rows a clean first start would be compared by.
struct Content {
    int64_t objects = -1;
    int64_t links = -1;
    std::string names;  // every object's kind, name and owner's name, sorted
    bool operator==(const Content&) const = default;
};

fs::path storeIn(const fs::path& home) { return home / "data" / "Documents" / "kivbase.sqlite"; }

std::optional<int64_t> number(platform::Database& db, const std::string& sql) {
    platform::Statement st = db.prepare(sql);
    if (!st || !st.step().isRow()) return std::nullopt;
    return st.columnInt64(0);
}

Content contentOf(const fs::path& home) {
    Content c;
    platform::Database db;
    if (!db.open(storeIn(home).string(), platform::Database::OpenMode::ReadOnly)) return c;
    c.objects = number(db, "SELECT count(*) FROM kiv_object").value_or(-1);
    c.links = number(db, "SELECT count(*) FROM kiv_link").value_or(-1);
    platform::Statement st = db.prepare(
        "SELECT group_concat(row, '|') FROM (SELECT o.kiv_type || ':' || ifnull(o.name,'') || '<' || "
        "ifnull(p.name,'') AS row FROM kiv_object o LEFT JOIN kiv_object p ON p.object_id=o.diagramm_id ORDER BY row)");
    if (st && st.step().isRow()) c.names = st.columnText(0).value_or("");
    return c;
}

// The application as a new user starts it, on its own home, with the guide the build makes.
pid_t start(const fs::path& home, const std::string& name) {
    const fs::path resources = fs::path(plenvio_test::besideTests(PLENVIO_BIN)).parent_path().parent_path() / "resources";
    return plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN), {"--headless", "--quit-when-idle"},
                                      {"PLENVIO_HOME=" + home.string(), "PLENVIO_RESOURCES=" + resources.string()},
                                      home.parent_path() / (name + ".log"));
}

std::optional<int> endsWithin(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (Clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(5ms);
    }
}

// Object rows in the store as another reader sees them now; 0 before there are any.
int64_t rowsNow(const fs::path& home) {
    platform::Database db;
    if (!fs::exists(storeIn(home)) || !db.open(storeIn(home).string(), platform::Database::OpenMode::ReadOnly)) return 0;
    return number(db, "SELECT count(*) FROM kiv_object").value_or(0);
}

struct KillPoint {
    std::optional<double> share;  // of a clean first start's time
    int64_t rows = 0;             // or: once the store shows this many object rows
};

TEST(FirstStartKill, AStartKilledAtAnyMomentIsCompletedByTheNextOne) {
    const fs::path root = plenvio_test::home();
    const fs::path clean = root / "clean";
    const auto startedAt = Clock::now();
    ASSERT_EQ(endsWithin(start(clean, "clean"), 120s), 0);
    const double took = std::chrono::duration<double>(Clock::now() - startedAt).count();
    const Content whole = contentOf(clean);
    ASSERT_GT(whole.objects, 6) << "the guide is in";
    std::printf("[ measured ] a clean first start took %.2f s and left %lld object rows\n", took,
                static_cast<long long>(whole.objects));

    const KillPoint points[] = {{0.3, 0}, {0.55, 0}, {0.8, 0}, {0.95, 0},
                                {std::nullopt, 2}, {std::nullopt, 5}, {std::nullopt, 10}, {std::nullopt, 30}};
    int n = 0;
    for (const KillPoint& p : points) {
        const fs::path home = root / ("killed" + std::to_string(++n));
        const std::string when = p.share ? std::to_string(*p.share) + " of a start" : std::to_string(p.rows) + " rows";
        pid_t pid = start(home, "killed" + std::to_string(n));
        ASSERT_GT(pid, 0);
        const auto began = Clock::now();
        const auto deadline = began + std::chrono::duration<double>(took * 2);
        for (;;) {
            const bool due = p.share ? Clock::now() - began >= std::chrono::duration<double>(took * *p.share)
                                     : rowsNow(home) >= p.rows;
            int status = 0;
            if (due || Clock::now() > deadline || ::waitpid(pid, &status, WNOHANG) == pid) break;
            std::this_thread::sleep_for(2ms);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        const Content left = contentOf(home);

        EXPECT_EQ(endsWithin(start(home, "next" + std::to_string(n)), 120s), 0) << when;
        const Content after = contentOf(home);
        EXPECT_EQ(after.objects, whole.objects) << when << " (the killed start had left " << left.objects << ")";
        EXPECT_EQ(after.links, whole.links) << when;
        EXPECT_EQ(after.names, whole.names) << when;
    }
}

}  // namespace firststartkilltest
