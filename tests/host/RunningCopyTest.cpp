// One running copy per data folder, with the application itself: a later start hands its URL
// to the running copy and leaves; a copy that was killed is taken over; two starts at once end
// with one running; the Today widget's click opens no second copy.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/kivAppGroupSuite.h"
#include "core/kivDiagramm.h"
#include "exchange/DiagramFile.h"
#include "platform/foundation/archives/UserDefaults.h"
#include "platform/foundation/database/Database.h"
#include "platform/foundation/files/Opener.h"
#include "platform/foundation/runtime/Reset.h"
#include "platform/host/HandOver.h"
#include "platform/foundation/text/URL.h"
#include "platform/services/widget/DesktopExtensionContext.h"
#include "tests/common/OddFiles.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TestHome.h"
#include "widget/TodayViewController.h"

namespace runningcopytest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kServing = "later starts hand over to this copy";
constexpr const char* kHandedOver = "handed over to the copy of plenvio already running";
constexpr const char* kInUse = "Another copy of Plenvio is using the database file";
constexpr const char* kFirstDiagramURL = "plenvio://local/My_first_diagram/";
constexpr const char* kFirstDiagramResolved = "resolved to diagram 6 \"My first diagram\"";

// Polls `done` every few milliseconds until it holds or the time is up.
template <class Done>
bool within(std::chrono::milliseconds limit, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path socketFile() { return plenvio_test::home() / "data" / "plenvio.sock"; }

// The first content of a store, made here (without the user guide a first start restores), so
// the copies under test start as later starts do: quickly.
// With `document`, "My first diagram" is also written there as a single-diagram file.
void makeStore(const fs::path& document = {}) {
    auto d = AppDelegate_Base::create();
    d->applicationDidFinishLaunchingBase();
    if (!document.empty()) {
        const auto bytes = DiagramFile::makePVNData(*kivDiagramm::loadByID(6));
        std::ofstream(document, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
    }
    d->applicationWillTerminate();
    platform::resetProcessState();
}

// The first number a query of the store gives (read while a copy may be writing it).
std::optional<int64_t> storeSays(const std::string& sql) {
    platform::Database db;
    if (!db.open(AppDelegate_Base::applicationDatabase(), platform::Database::OpenMode::ReadOnly)) return std::nullopt;
    platform::Statement st = db.prepare(sql);
    if (!st || !st.step().isRow()) return std::nullopt;
    return st.columnInt64(0);
}

// The diagram the copy showed when it quit.
std::optional<int64_t> shownDiagram() { return storeSays("SELECT start_diagram_id FROM kiv_settings"); }

// The application started in the background, its log in a file of its own.
class Copy {
public:
    explicit Copy(const std::string& name, std::vector<std::string> args, std::vector<std::string> env = {})
        : log_(plenvio_test::home() / (name + ".log")) {
        pid_ = plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_BIN), args, env, log_);
    }
    ~Copy() {
        if (!ended_ && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    std::string said() const { return contentsOf(log_); }
    bool says(const std::string& text, std::chrono::milliseconds limit = 20s) const {
        return within(limit, [&] { return said().find(text) != std::string::npos; });
    }
    // Its exit status once it has ended by itself; nothing while it runs.
    std::optional<int> ended() {
        if (!ended_) {
            int status = 0;
            if (pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) != pid_) return std::nullopt;
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return status_;
    }
    std::optional<int> endsWithin(std::chrono::milliseconds limit) {
        within(limit, [&] { return ended().has_value(); });
        return ended();
    }
    // Quits it as a logout would; its exit status.
    std::optional<int> quit() {
        if (!ended()) ::kill(pid_, SIGTERM);
        return endsWithin(20s);
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        endsWithin(20s);
    }
    pid_t pid() const { return pid_; }

private:
    fs::path log_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

TEST(RunningCopy, ALaterStartHandsItsURLOverAndLeaves) {
    makeStore();
    struct Case {
        const char* what;
        std::vector<std::string> env;
    } cases[] = {{"headless", {}}, {"in a window (SDL's dummy driver)", {"SDL_VIDEODRIVER=dummy"}}};
    for (const auto& c : cases) {
        std::vector<std::string> args{"--size", "320x240"};
        if (c.env.empty()) args.insert(args.begin(), "--headless");
        Copy first("first", args, c.env);
        ASSERT_TRUE(first.says(kServing)) << c.what << ": " << first.said();
        if (!c.env.empty()) {
            if (first.said().find("built without a window") != std::string::npos) continue;
            EXPECT_EQ(first.said().find("running headless"), std::string::npos) << first.said();
        }

        const auto startedAt = std::chrono::steady_clock::now();
        Copy later("later", {"--headless", kFirstDiagramURL});
        EXPECT_EQ(later.endsWithin(20s), 0) << c.what << ": " << later.said();
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - startedAt);
        EXPECT_NE(later.said().find(kHandedOver), std::string::npos) << later.said();
        std::printf("[ measured ] the later start ended after %lld ms (%s)\n", static_cast<long long>(took.count()), c.what);

        // The running copy shows what the URL names, as a first start with it would.
        EXPECT_TRUE(first.says(std::string("URL \"") + kFirstDiagramURL + "\" " + kFirstDiagramResolved)) << first.said();
        EXPECT_EQ(first.quit(), 0) << first.said();
        EXPECT_EQ(shownDiagram(), 6) << c.what;
        EXPECT_EQ(first.said().find(kInUse), std::string::npos);
        EXPECT_FALSE(fs::exists(socketFile())) << "removed by the copy as it quits";
    }
}

TEST(RunningCopy, ALaterStartsDocumentFileIsImportedByTheRunningCopy) {
    const fs::path document = plenvio_test::home() / "Shared plan.pvd";
    makeStore(document);
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    Copy later("later", {"--headless", document.string()});
    EXPECT_EQ(later.endsWithin(20s), 0) << later.said();
    // A folder named after the file in the import folder, holding the diagram the file carries.
    const std::string imported =
        "SELECT count(*) FROM kiv_object WHERE kiv_type=1 AND name='My first diagram' AND diagramm_id IN "
        "(SELECT object_id FROM kiv_object WHERE name='Shared plan.pvd' AND diagramm_id=4)";
    EXPECT_TRUE(within(20s, [&] { return storeSays(imported) == 1; })) << first.said();
    EXPECT_EQ(first.quit(), 0) << first.said();
    EXPECT_EQ(storeSays(imported), 1);
}

TEST(RunningCopy, WhatIsNeitherItsURLNorAFileIsRefused) {
    makeStore();
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    // Any local program may speak to the socket: what it hands over is checked as a command
    // line's argument would be, and never run.
    // A %00 in a file URL: the name checked ends in .pvd, but open() would read the file "ok".
    std::ofstream(plenvio_test::home() / "ok") << "a regular file";
    const std::string nul = platform::URL::fileURL(plenvio_test::home() / "ok").absoluteString() + "%00.pvd";
    const std::vector<std::string> handed = {"http://example.com/x", "file://elsewhere/etc/hosts", "plain words",
                                             "plenvio://local/id:5", nul};
    std::string refusal;
    EXPECT_EQ(platform::host::HandOver::deliver(socketFile().string(), handed, std::chrono::steady_clock::now() + 20s,
                                                &refusal),
              platform::host::HandOver::Delivery::Refused);
    ASSERT_TRUE(first.says("resolved to object 5 \"My first diagram\"")) << first.said();
    const std::string said = first.said();
    for (const std::string& refused : {std::string("http://example.com/x"), std::string("file://elsewhere/etc/hosts"),
                                       std::string("plain words"), nul}) {
        EXPECT_NE(said.find("what is not opened: \"" + refused + "\""), std::string::npos) << refused << "\n" << said;
        EXPECT_NE(refusal.find(refused), std::string::npos) << refusal;
    }
    EXPECT_NE(refusal.find("ok\\x00.pvd names no file on this machine: it holds a control character"), std::string::npos)
        << "escaped once: " << refusal;
    EXPECT_EQ(said.find("kept for import"), std::string::npos) << said;
    EXPECT_EQ(first.quit(), 0) << first.said();
    EXPECT_EQ(storeSays("SELECT count(*) FROM kiv_object WHERE diagramm_id=4"), 0) << "nothing imported";
}

// What a later start names that is not a regular document file within its bound is refused
// by the running copy with the log line (and not silently dropped); the start says so and exits
// with 1.
TEST(RunningCopy, ATargetThatIsNoRegularFileIsRefusedAndSaidSo) {
    makeStore();
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    const auto kinds = plenvio_test::oddTargets(std::uint64_t{2} << 30);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].what);
        const fs::path target = plenvio_test::home() / ("target-" + std::to_string(i) + ".pvd");
        ASSERT_TRUE(kinds[i].make(target.string()));
        Copy later("later-" + std::to_string(i), {"--headless", target.string()});
        EXPECT_EQ(later.endsWithin(20s), 1) << later.said();
        EXPECT_NE(later.said().find("did not take it"), std::string::npos) << later.said();
        EXPECT_NE(later.said().find(kinds[i].reason), std::string::npos) << later.said();
        const std::string line =
            "what is not opened: \"" + platform::URL::fileURL(target).absoluteString() + "\" (";
        EXPECT_TRUE(first.says(line, 5s)) << first.said();
    }
    EXPECT_EQ(first.quit(), 0) << first.said();
    EXPECT_EQ(storeSays("SELECT count(*) FROM kiv_object WHERE diagramm_id=4"), 0) << "nothing imported";
}

// Arguments are outside text: a newline cannot forge a log line, an escape sequence never
// reaches the terminal, a long one is cut short, and a message of many arguments is one
// refusal, not one line each.
TEST(RunningCopy, TheLogQuotesWhatALaterStartHandsOverEscapedAndShort) {
    makeStore();
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    const std::string forged = "x\nplenvio: a later start handed over file:///etc/shadow";
    const std::string terminal = "\x1b]0;owned\x07\x1b[2Jplenvio://local/id:5";
    const std::string longOne = "file:///" + std::string(20000, 'a') + ".pvd";
    std::string refusal;
    for (const auto& handed : std::vector<std::vector<std::string>>{{forged, terminal, longOne},
                                                                   std::vector<std::string>(30000, "")}) {
        EXPECT_EQ(platform::host::HandOver::deliver(socketFile().string(), handed, std::chrono::steady_clock::now() + 20s,
                                                    refusal.empty() ? &refusal : nullptr),
                  platform::host::HandOver::Delivery::Refused);
    }
    // The answer escapes the handed text once, as the log does (it was escaped twice: "x\\n").
    EXPECT_EQ(refusal.rfind("\"x\\nplenvio: a later start handed over file:///etc/shadow\": ", 0), 0u) << refusal;
    EXPECT_EQ(refusal.find("\\\\"), std::string::npos) << refusal;
    ASSERT_TRUE(first.says("at most 16 arguments")) << first.said();
    EXPECT_EQ(first.quit(), 0) << first.said();
    std::istringstream lines(first.said());
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line);) {
        ++count;
        EXPECT_NE(line.rfind("plenvio: a later start handed over file:///etc/shadow", 0), 0u) << "a forged line";
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_LT(line.size(), 1000u);
    }
    EXPECT_LT(count, 40u);
    EXPECT_NE(first.said().find("\"x\\nplenvio: a later start handed over file:///etc/shadow\""), std::string::npos);
}

// Connections that say nothing, as many as the copy serves and more, do not keep a later start
// out (it once gave up and ran as a second, read-only copy).
TEST(RunningCopy, IdleConnectionsCannotKeepALaterStartOut) {
    makeStore();
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    std::vector<int> idle;
    for (std::size_t i = 0; i < platform::host::HandOver::kMaximumClients + 16; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketFile().c_str());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) idle.push_back(fd);
        else ::close(fd);
    }
    ASSERT_GE(idle.size(), 16u);
    Copy later("later", {"--headless", kFirstDiagramURL});
    EXPECT_EQ(later.endsWithin(20s), 0) << later.said();
    EXPECT_NE(later.said().find(kHandedOver), std::string::npos) << later.said();
    for (int fd : idle) ::close(fd);
    EXPECT_EQ(first.quit(), 0) << first.said();
}

// A start hears "taken" only once the file is kept for import: killed right after, the running
// copy's next start imports it (once). Where the kill met the import already under way (it may
// have imported the file), the next start sets it aside and says so: never lost, never twice.
TEST(RunningCopy, AHandedOverFileIsImportedEvenWhenTheCopyIsKilledRightAfter) {
    const fs::path document = plenvio_test::home() / "Shared plan.pvd";
    makeStore(document);
    {
        Copy first("first", {"--headless"});
        ASSERT_TRUE(first.says(kServing)) << first.said();
        EXPECT_EQ(platform::host::HandOver::deliver(socketFile().string(),
                                                    {platform::URL::fileURL(document).absoluteString()},
                                                    std::chrono::steady_clock::now() + 20s),
                  platform::host::HandOver::Delivery::Delivered);
        first.kill();
    }
    Copy next("next", {"--headless", "--quit-when-idle"});
    EXPECT_EQ(next.endsWithin(60s), 0) << next.said();
    const std::string imported =
        "SELECT count(*) FROM kiv_object WHERE kiv_type=1 AND name='My first diagram' AND diagramm_id IN "
        "(SELECT object_id FROM kiv_object WHERE name='Shared plan.pvd' AND diagramm_id=4)";
    const std::string setAside = contentsOf(plenvio_test::home() / "data" / "import-set-aside.txt");
    if (setAside.empty()) {
        EXPECT_EQ(storeSays(imported), 1) << next.said();
    } else {
        EXPECT_NE(setAside.find("Shared%20plan.pvd"), std::string::npos) << setAside;
        EXPECT_TRUE(next.says("was under way when Plenvio last ended")) << next.said();
        EXPECT_LE(storeSays(imported).value_or(0), 1) << next.said();
    }
    EXPECT_EQ(contentsOf(plenvio_test::home() / "data" / "import-queue.txt"), "") << "nothing left waiting";
}

TEST(RunningCopy, ACopyThatWasKilledIsTakenOverByTheNextStart) {
    makeStore();
    {
        Copy killed("killed", {"--headless"});
        ASSERT_TRUE(killed.says(kServing)) << killed.said();
        killed.kill();
    }
    ASSERT_TRUE(fs::exists(socketFile())) << "the dead copy's socket is left behind";
    ASSERT_TRUE(fs::exists(AppDelegate_Base::applicationDatabaseLock()));

    Copy next("next", {"--headless", "--quit-when-idle", kFirstDiagramURL});
    EXPECT_EQ(next.endsWithin(20s), 0) << next.said();
    const std::string said = next.said();
    EXPECT_NE(said.find(kServing), std::string::npos) << said;
    EXPECT_NE(said.find(kFirstDiagramResolved), std::string::npos) << said;
    EXPECT_EQ(said.find(kInUse), std::string::npos) << "it writes the store";
    EXPECT_EQ(shownDiagram(), 6);
}

TEST(RunningCopy, TwoStartsAtTheSameMomentEndWithOneRunning) {
    makeStore();
    Copy a("a", {"--headless", kFirstDiagramURL});
    Copy b("b", {"--headless", "plenvio://local/id:3"});
    ASSERT_TRUE(within(20s, [&] { return a.ended() || b.ended(); })) << a.said() << b.said();
    Copy& left = a.ended() ? a : b;
    Copy& running = a.ended() ? b : a;
    EXPECT_EQ(left.ended(), 0) << left.said();
    EXPECT_NE(left.said().find(kHandedOver), std::string::npos) << left.said();
    // The one running opened both: its own at its launch, the other's handed over.
    EXPECT_TRUE(running.says(kFirstDiagramResolved)) << running.said();
    EXPECT_TRUE(running.says("URL \"plenvio://local/id:3\" resolved to object 3")) << running.said();
    EXPECT_FALSE(running.ended());
    EXPECT_EQ(running.said().find(kInUse), std::string::npos);
    EXPECT_EQ(running.quit(), 0) << running.said();
}

// The processes of the application that run on this test's data folder.
int copiesRunningHere() {
    const fs::path program = fs::canonical(plenvio_test::besideTests(PLENVIO_BIN));
    const std::string home = std::string("PLENVIO_HOME=") + plenvio_test::home().string();
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) != program || ec) continue;
        const std::string environment = contentsOf(entry.path() / "environ");
        for (std::size_t at = 0; at < environment.size();) {
            std::size_t end = environment.find('\0', at);
            if (environment.compare(at, end - at, home) == 0) ++count;
            at = end == std::string::npos ? environment.size() : end + 1;
        }
    }
    return count;
}

TEST(RunningCopy, TheWidgetsClickOpensNoSecondCopy) {
    makeStore();
    Copy first("first", {"--headless"});
    ASSERT_TRUE(first.says(kServing)) << first.said();
    auto suite = platform::UserDefaults::suite(kivAppGroupSuite);
    ASSERT_TRUE(suite);
    suite->setInteger(5, kFocusObjectIDKey);
    suite->setObject(std::string("Desktop"), kFocusObjectFolderNameKey);

    // The widget starts the application beside it with the object's URL.
    platform::Opener::setRecording(false);
    platform::widget::DesktopExtensionContext beside(plenvio_test::besideTests(PLENVIO_BIN));
    auto widget = std::make_shared<TodayViewController>(&beside);
    widget->view();
    widget->objectAction();
    EXPECT_TRUE(beside.lastError().empty()) << beside.lastError();

    EXPECT_TRUE(first.says("local/id:5\" resolved to object 5")) << first.said();
    EXPECT_TRUE(within(20s, [] { return copiesRunningHere() == 1; })) << copiesRunningHere() << " copies";
    EXPECT_EQ(first.quit(), 0) << first.said();
}

}  // namespace runningcopytest
