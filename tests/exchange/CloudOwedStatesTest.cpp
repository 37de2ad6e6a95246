// What one side owes the others survives what reaches it from outside: an edit whose write a
// kill cut short goes up at the next start, a note of published identities that names more
// than a store gives is passed over, so the store keeps saving, and a record kept by the
// previous version (its signature of names, places and change dates) counts no edit.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <unordered_set>

#include "core/kivLink.h"
#include "exchange/CloudDocumentLedger.h"
#include "tests/common/RunProgram.h"
#include "tests/exchange/CloudTwoSides.h"

namespace cloudtwosidestest {
namespace {

// The signature the previous version kept in a record: a line of GUID, change date, place and
// name for each record of the tree, sorted.
void earlierLines(const std::shared_ptr<kivDiagramm>& d, std::vector<std::string>& lines,
                  std::unordered_set<const kivDiagramm*>& seen) {
    if (!d || !seen.insert(d.get()).second) return;
    auto number = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    lines.push_back("D\t" + d->kivGUID().value_or("?") + "\t" + number(d->objectTimestamp().value_or(0)) + "\t" +
                    d->name().value_or("") + "\t" + d->description().value_or(""));
    for (const auto& o : d->kivObjects()) {
        const auto r = o->rect();
        lines.push_back("O\t" + o->kivGUID().value_or("?") + "\t" + std::to_string(o->kivType()) + "\t" +
                        number(o->objectTimestamp().value_or(0)) + "\t" + number(r.x) + " " + number(r.y) + " " +
                        number(r.width) + " " + number(r.height) + "\t" + o->name().value_or(""));
        if (o->kivType() != ObjectTypeFolder && o->haveDrillDown()) earlierLines(o->drillDown(), lines, seen);
    }
    for (const auto& l : d->kivLinks())
        if (l->from() && l->to())
            lines.push_back("L\t" + l->from()->kivGUID().value_or("?") + "\t" + l->to()->kivGUID().value_or("?"));
}

std::string earlierSignature(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> lines;
    std::unordered_set<const kivDiagramm*> seen;
    earlierLines(d, lines, seen);
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const auto& l : lines) all += l + "\n";
    return clouddocuments::fingerprint(std::vector<uint8_t>(all.begin(), all.end()));
}

}  // namespace

// A adds A2 and is killed (SIGKILL) as its document goes up: at the note of its published
// identities, the settings the turn of the save changed not yet written, so its record still
// names the state before; before the note or the document takes its place; or with the record
// of the write on the disk. Its next start sends A2; B takes it before its own edit B3, which
// then stays current on both sides, and no version is made.
TEST_F(CloudTwoSidesTest, AnEditOwedAtAKillGoesUpAtTheNextStart) {
    const struct {
        const char* what;
        int step;  // of the worker's writes, from 0: the note's four, then the document's
        bool settingsWritten;
    } kills[] = {
        {"at the note's write", 0, false},
        {"before the note takes its place", 3, false},
        {"before the document takes its place", 7, false},
        {"at the note's write, the record of the write on the disk", 0, true},
    };
    for (const auto& kill : kills) {
        SCOPED_TRACE(kill.what);
        start();
        if (HasFatalFailure()) return;
        quit();
        const auto before = copier_->bytes(A, document_);
        now_ = coretest::kNow + 10;
        const fs::path told = top_ / "killed.log";
        std::vector<std::string> arguments = {"--folder", "Team", "--add", "A2", "--clock", std::to_string(now_),
                                              "--step", std::to_string(kill.step)};
        if (kill.settingsWritten) arguments.push_back("--settings-written");
        const pid_t pid = plenvio_test::spawnProgram(plenvio_test::besideTests(PLENVIO_CLOUD_KILLED_BIN), arguments,
                                                     {"PLENVIO_HOME=" + homeOf(A).string()}, told);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::ifstream in(told);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
            << std::string(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(copier_->bytes(A, document_), before) << "killed before its document went up";

        become(A);
        EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"A2", "Task 1"}));
        EXPECT_NE(copier_->bytes(A, document_), before) << "the owed edit goes up at the next start";
        const auto sent = copier_->bytes(A, document_);
        become(A);
        EXPECT_TRUE(copier_->bytes(A, document_) == sent) << "and once";
        bEditsOnAState("A2", "an edit owed at a kill", "A2|B3|Task 1");
        quit();
        fs::remove_all(top_);
        fs::create_directories(top_);
    }
}

// A's store refuses its edits (a trigger another program left): a save that fails sends nothing,
// so no side takes a state A's store does not hold; the next save the store takes sends the edit.
// A quits with an edit the store refused: its next start finds the document holding the state its
// store holds, and sends nothing (no older state goes up as an edit of its own over the refused
// one another side took). B's next edit is then current on both sides, with no version.
TEST_F(CloudTwoSidesTest, AStateTheStoreRefusedDoesNotGoUp) {
    start();
    if (HasFatalFailure()) return;
    const std::string refuse = "CREATE TEMP TRIGGER refuse BEFORE INSERT ON kiv_object BEGIN SELECT RAISE(ABORT, 'refused'); END";
    become(A);
    const auto before = copier_->bytes(A, document_);
    ASSERT_TRUE(delegate->database().exec(refuse));
    edit("M1", 10);
    save();
    EXPECT_FALSE(delegate->lastSaveFailure().empty()) << "the store refused the edit";
    EXPECT_TRUE(copier_->bytes(A, document_) == before) << "a state the store refused does not go up";
    ASSERT_TRUE(delegate->database().exec("DROP TRIGGER refuse"));
    save();
    EXPECT_EQ(delegate->lastSaveFailure(), "");
    const auto taken = copier_->bytes(A, document_);
    EXPECT_FALSE(taken == before) << "the edit goes up once the store takes it";

    ASSERT_TRUE(delegate->database().exec(refuse));
    edit("M2", 20);
    save();
    EXPECT_TRUE(copier_->bytes(A, document_) == taken);
    quit();  // without M2: the quit says so
    become(A);
    EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"M1", "Task 1"}));
    EXPECT_TRUE(copier_->bytes(A, document_) == taken) << "the start sends nothing";
    EXPECT_FALSE(logged("holds this side's state before its last edit"));
    bEditsOnAState("M1", "a state the store refused", "B3|M1|Task 1");
}

// Another program writes a note for A's store naming the last identifier SQLite has (or more, or
// 2^53 + 1, or a number too long for a note, or other text). A's next start passes it over with
// one line in the log and does not raise its identifiers to it: its edits are saved and go up, B
// takes them, and A's next note names its own highest identifier.
TEST_F(CloudTwoSidesTest, ANoteOfPublishedIdentitiesPastWhatAStoreGivesIsPassedOver) {
    start();
    if (HasFatalFailure()) return;
    become(A);
    const std::string base = delegate->baseGUID().value_or("");
    ASSERT_FALSE(base.empty());
    quit();
    const fs::path note = cloudRoot(A) / ".plenvio-published" / base;
    edits_[A].clear();
    ASSERT_TRUE(fs::exists(note)) << "A noted the identities of its first document";
    const struct {
        const char* note;
        const char* said;
    } notes[] = {
        {"9223372036854775807", "names more than a store gives: it is passed over"},
        {"99999999999999999999", "names more than a store gives: it is passed over"},
        {"9007199254740993", "names more than a store gives: it is passed over"},
        {"1234567890123456789012345678901234567890", "cannot be read"},
        {"12 apples", "holds no number of identities: it is passed over"},
    };
    for (const auto& [number, said] : notes) {
        SCOPED_TRACE(number);
        std::ofstream(note, std::ios::trunc) << number << "\n";
        become(A);
        EXPECT_TRUE(logged(said));
        ASSERT_TRUE(log_);
        const auto entries = log_->entries();
        EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                                [](const auto& e) { return e.message.find("it is passed over") != std::string::npos; }),
                  1)
            << "one line in the log";
        EXPECT_FALSE(logged("it takes a new base")) << "the store keeps its base";
        const std::string made = std::string("Made after ") + number;
        edit(made, 20);
        save();
        edits_[A].push_back(made);
        EXPECT_EQ(reported(), std::vector<std::string>{}) << "nothing failed to save";
        const int64_t given = count("SELECT seq FROM sqlite_sequence WHERE name='kiv_object'");
        EXPECT_GT(given, 0);
        EXPECT_LT(given, 1000) << "the store gives its identifiers on from its own";
        quit();
        std::ifstream in(note);
        int64_t noted = 0;
        in >> noted;
        EXPECT_GT(noted, 0);
        EXPECT_LT(noted, 1000) << "the note names the store's own highest identifier again";
    }
    // A note within what a store gives still raises the identifiers it gives.
    std::ofstream(note, std::ios::trunc) << "5000\n";
    become(A);
    EXPECT_GE(count("SELECT seq FROM sqlite_sequence WHERE name='kiv_object'"), 5000);
    quit();
    copier_->copyAll(A, B);
    become(B);
    auto names = sortedNames(folder()->drillDown());
    for (const auto& made : edits_[A]) EXPECT_NE(std::find(names.begin(), names.end(), made), names.end()) << made;
    EXPECT_EQ(reported(), std::vector<std::string>{});
}

// B took A's state with the previous version, whose record holds the earlier signature. A's
// next edit reaches B: B's state is the one it took, so it takes A's edit and keeps no version.
TEST_F(CloudTwoSidesTest, ARecordOfThePreviousVersionCountsNoEdit) {
    start();
    if (HasFatalFailure()) return;
    become(B);
    const std::string guid = document_.substr(0, document_.size() - 5);
    auto record = cloudstates::record(guid);
    ASSERT_TRUE(record && !record->counts.empty());
    record->signature = earlierSignature(folder()->drillDown());
    cloudstates::setRecord(guid, *record);
    become(A);
    edit("A2", 10);
    save();
    copier_->copyAll(A, B);
    become(B);
    EXPECT_EQ(sortedNames(folder()->drillDown()), (std::vector<std::string>{"A2", "Task 1"}));
    EXPECT_FALSE(logged("Kept this side's state"));
    EXPECT_EQ(shown().size(), 1u) << "no version is kept";
    EXPECT_EQ(cloudstates::record(guid)->signature.rfind(cloudstates::kSignatureForm, 0), 0u);
}

}  // namespace cloudtwosidestest
