// One installation sharing a cloud folder, for the sync-tool test (tests/sync/syncthing-pair):
// in the PLENVIO_HOME of the environment it launches the store, points the cloud at the folder
// given and switches it on (or off), lets the gather run, then, as asked, opens the folder
// NAME of the Desktop (with --share: makes it and shares its diagram when it is not there),
// renames an object of its diagram and adds a named object to it, saving each; it runs the
// main loop in real time so the watch and the merges happen, prints what this side shows and
// quits as the application does. --clock S runs this side's clock S seconds ahead (behind,
// when negative) of the machine's. --mode shares the folder made with --share that way (by
// versions unless given), or switches the folder there to it, as the sharing-mode picker does,
// before the edits; --add-folder adds a folder of that name sharing its own diagram by versions.
//
//   cloud_side --cloud DIR [--off] [--clock S] [--wait S] [--folder NAME [--share]]
//              [--mode catalog|versions] [--rename OLD=NEW] [--add OBJECT] [--add-folder NAME]
//              [--run S]
//
// The report on standard output, one item a line, fields split by tabs, names by "|":
//   status   CODE
//   folder   NAME  FOLDER-GUID  DIAGRAM-GUID|-        every Desktop folder of that name
//   current  TIMESTAMP  NAMES                          the folder's diagram
//   version  NAME  DATE  NAMES                         each version after the current one
//   store    WHAT  COUNT                               counts in the store (below)
//   read     FILE  merged|known|set-aside|own          the documents the cloud read ("-" for
//                                                      a change of its own it passed over)
//   seen     FILE                                      every path the cloud's log named
//   warning  TEXT                                      the log's warnings
//   error    TEXT                                      the log's errors and what was reported
// The log goes to standard error. Exit codes: 0 done, 2 bad arguments, 3 the cloud did not
// become active, 4 there is no folder to edit, 5 no object to rename.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivFolderVersion.h"
#include "core/screens/ModelServices.h"
#include "exchange/kivCloudCoordinator.h"
#include "objects/kivFolder.h"
#include "platform/foundation/log/Log.h"
#include "platform/foundation/runtime/RunLoop.h"
#include "platform/foundation/time/Clock.h"
#include "platform/services/cloud/FolderCloudContainer.h"

namespace {
namespace fs = std::filesystem;

struct Options {
    std::string cloud;
    bool off = false;
    double wait = 3;
    std::string folder;
    bool share = false;
    std::string add;
    std::string addFolder;
    int32_t mode = -1;  // none given
    std::string renameFrom, renameTo;
    double clock = 0;
    double run = 3;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--off") o.off = true;
        else if (a == "--share") o.share = true;
        else if (a == "--cloud" && hasValue) o.cloud = argv[++i];
        else if (a == "--wait" && hasValue) o.wait = std::atof(argv[++i]);
        else if (a == "--folder" && hasValue) o.folder = argv[++i];
        else if (a == "--add" && hasValue) o.add = argv[++i];
        else if (a == "--add-folder" && hasValue) o.addFolder = argv[++i];
        else if (a == "--mode" && hasValue) {
            const std::string m = argv[++i];
            if (m == "catalog") o.mode = SyncModeCatalog;
            else if (m == "versions") o.mode = SyncModeVersion;
            else return false;
        }
        else if (a == "--clock" && hasValue) o.clock = std::atof(argv[++i]);
        else if (a == "--rename" && hasValue) {
            const std::string both = argv[++i];
            const size_t eq = both.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == both.size()) return false;
            o.renameFrom = both.substr(0, eq);
            o.renameTo = both.substr(eq + 1);
        }
        else if (a == "--run" && hasValue) o.run = std::atof(argv[++i]);
        else return false;
    }
    return !o.cloud.empty() &&
           ((o.add.empty() && o.addFolder.empty() && o.renameFrom.empty() && o.mode < 0) || !o.folder.empty());
}

// What the log said, kept for the report.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> reads, seen, warnings, errors;
};

Heard& heard() {
    static Heard h;
    return h;
}

// The file name of a path as a log line has it (quoted, as outside text is).
std::string fileOf(std::string_view path) {
    if (path.size() >= 2 && path.front() == '"') path = path.substr(1, path.find('"', 1) - 1);
    return fs::path(std::string(path)).filename().string();
}

// The log line's path after `prefix`, when it starts with it.
bool after(std::string_view line, std::string_view prefix, std::string_view& rest) {
    if (line.substr(0, prefix.size()) != prefix) return false;
    rest = line.substr(prefix.size());
    return true;
}

void listen(platform::log::Level level, std::string_view message) {
    std::fprintf(stderr, "[%s] %.*s\n", platform::log::levelName(level), static_cast<int>(message.size()), message.data());
    auto& h = heard();
    std::lock_guard<std::mutex> guard(h.mutex);
    std::string_view rest;
    if (after(message, "Merging ", rest)) h.reads.push_back(fileOf(rest) + "\tmerged");
    else if (after(message, "Merged already: ", rest)) h.reads.push_back(fileOf(rest) + "\tknown");
    else if (after(message, "Set aside, not merged: ", rest)) h.reads.push_back(fileOf(rest) + "\tset-aside");
    else if (message == "Skipped") h.reads.push_back("-\town");
    // Every path the cloud names: the test checks that no sync tool's temporary file is among them.
    for (size_t at = message.find('/'); at != std::string_view::npos; at = message.find('/', at + 1)) {
        if (at > 0 && message[at - 1] != ' ' && message[at - 1] != '"') continue;
        const size_t end = message.find_first_of(" \"", at);
        h.seen.push_back(fileOf(message.substr(at, end == std::string_view::npos ? end : end - at)));
    }
    if (level == platform::log::Level::Warning) h.warnings.emplace_back(message);
    if (level == platform::log::Level::Error) h.errors.emplace_back(message);
}

// Runs the main loop in real time for `seconds`.
void runFor(double seconds) {
    auto& loop = platform::RunLoop::main();
    loop.performAfterDelay(seconds, [&loop] { loop.quit(); });
    loop.run();
}

std::string joined(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : "|") + n;
    return out;
}

std::string namesIn(const std::shared_ptr<kivDiagramm>& d) {
    std::vector<std::string> names;
    if (d)
        for (const auto& o : d->kivObjects()) names.push_back(o->name().value_or(""));
    return joined(names);
}

std::vector<std::shared_ptr<kivFolder>> foldersNamed(const std::shared_ptr<kivDiagramm>& root, const std::string& name) {
    std::vector<std::shared_ptr<kivFolder>> found;
    if (!root) return found;
    for (const auto& o : root->kivObjects())
        if (auto f = std::dynamic_pointer_cast<kivFolder>(o); f && f->name() == name) found.push_back(f);
    return found;
}

// The folder of `name` on the Desktop: the one there (the cloud may have brought it), or when
// `share`, a new one sharing its diagram.
std::shared_ptr<kivFolder> sharedFolder(AppDelegate_Base& app, const std::string& name, bool share, int32_t mode) {
    auto root = app.rootDiagramm();
    if (!root) return nullptr;
    auto found = foldersNamed(root, name);
    if (!found.empty()) return found.front();
    if (!share) return nullptr;
    auto folder = makeRecord<kivFolder>(name, root->safeRectForRect(platform::Rect{300, 300, 150, 120}));
    root->addObject(folder);
    root->save();
    folder->addDrillDownUsing(0);
    folder->drillDown()->setName(name);
    folder->setSyncMode(mode < 0 ? SyncModeVersion : mode);
    app.save();
    return folder;
}

// As the sharing-mode picker switches it.
void switchMode(AppDelegate_Base& app, const std::shared_ptr<kivFolder>& folder, int32_t mode) {
    if (mode < 0 || folder->syncMode() == mode) return;
    folder->setSyncMode(mode);
    folder->objectChanged();
    app.save();
}

// A folder in `folder`'s diagram, sharing a diagram of its own by versions.
void addFolder(AppDelegate_Base& app, const std::shared_ptr<kivFolder>& folder, const std::string& name) {
    auto d = folder->drillDown();
    auto inner = makeRecord<kivFolder>(name, d->safeRectForRect(platform::Rect{100 + 200 * double(d->kivObjects().size()), 100, 150, 120}));
    d->addObject(inner);
    d->save();
    inner->addDrillDownUsing(0);
    inner->drillDown()->setName(name);
    inner->setSyncMode(SyncModeVersion);
    d->objectChanged();
    app.save();
}

void addObject(AppDelegate_Base& app, const std::shared_ptr<kivFolder>& folder, const std::string& name) {
    auto d = folder->drillDown();
    auto o = kivObject::kivObjectByType(ObjectTypeDataProcess);
    o->setName(name);
    o->setRect(d->safeRectForRect(platform::Rect{100 + 200 * double(d->kivObjects().size()), 100, 150, 120}));
    d->addObject(o);
    d->objectChanged();
    app.save();
}

bool renameObject(AppDelegate_Base& app, const std::shared_ptr<kivFolder>& folder, const std::string& from,
                  const std::string& to) {
    for (const auto& o : folder->drillDown()->kivObjects()) {
        if (o->name() != from) continue;
        o->setName(to);
        o->objectChanged();
        app.save();
        return true;
    }
    return false;
}

// `text`, when given, is bound to the statement's one parameter: it comes from the shared
// folder, so it never becomes part of the SQL.
long long count(AppDelegate_Base& app, const std::string& sql, const std::string* text = nullptr) {
    auto st = app.database().prepare(sql);
    if (!st) return -1;
    if (text) st.bindText(1, *text);
    return st.step().isRow() ? st.columnInt64(0) : -1;
}

void report(AppDelegate_Base& app, const Options& o) {
    std::printf("status\t%d\n", kivCloudCoordinator::cloudStatus());
    std::string documentGUID;
    if (!o.folder.empty()) {
        const auto folders = foldersNamed(app.rootDiagramm(), o.folder);
        for (const auto& f : folders) {
            auto d = f->drillDown();
            if (d && documentGUID.empty()) documentGUID = d->kivGUID().value_or("");
            std::printf("folder\t%s\t%s\t%s\n", o.folder.c_str(), f->kivGUID().value_or("").c_str(),
                        d ? d->kivGUID().value_or("").c_str() : "-");
        }
        if (!folders.empty()) {
            const auto& f = folders.front();
            if (auto d = f->drillDown()) std::printf("current\t%.6f\t%s\n", d->objectTimestamp().value_or(0), namesIn(d).c_str());
            if (f->versions())
                for (size_t i = 1; i < f->versions()->size(); ++i) {
                    const auto& v = (*f->versions())[i];
                    std::printf("version\t%s\t%.6f\t%s\n", v->name().value_or("").c_str(), v->versionDate().value_or(0),
                                namesIn(v->diagramm()).c_str());
                }
        }
    }
    // The store: the shown diagram once; no folder naming a diagram that is not there; no
    // placeholder folder left in the shared-folders folder.
    if (!documentGUID.empty())
        std::printf("store\tdiagrams\t%lld\n",
                    count(app, "SELECT count(*) FROM kiv_object WHERE kiv_type=1 AND object_guid=?", &documentGUID));
    std::printf("store\tdangling\t%lld\n",
                count(app, "SELECT count(*) FROM kiv_object f WHERE f.kiv_type=501 AND f.drilldown_id<>0 AND NOT EXISTS "
                           "(SELECT 1 FROM kiv_object d WHERE d.object_id=f.drilldown_id)"));
    std::printf("store\tplaceholders\t%lld\n",
                count(app, "SELECT count(*) FROM kiv_object WHERE kiv_type=501 AND diagramm_id IN "
                           "(SELECT drilldown_id FROM kiv_object WHERE object_guid='SGID-SharedFolders')"));
    auto& h = heard();
    std::lock_guard<std::mutex> guard(h.mutex);
    for (const auto& r : h.reads) std::printf("read\t%s\n", r.c_str());
    for (const auto& s : h.seen) std::printf("seen\t%s\n", s.c_str());
    for (const auto& w : h.warnings) std::printf("warning\t%s\n", w.c_str());
    for (const auto& e : h.errors) std::printf("error\t%s\n", e.c_str());
    for (const auto& e : app.reportedErrors()) std::printf("error\treported: %s\n", e.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: cloud_side --cloud DIR [--off] [--clock S] [--wait S] [--folder NAME [--share]] "
                     "[--mode catalog|versions] [--rename OLD=NEW] [--add OBJECT] [--add-folder NAME] [--run S]\n");
        return 2;
    }
    // Pinned there, the clock still runs on with the real time (the main loop moves it).
    if (o.clock != 0) platform::Clock::set(platform::Clock::now() + o.clock);
    platform::log::setMinimumLevel(platform::log::Level::Debug);
    platform::log::setSink(listen);
    // What the process-wide objects log as they end, after main, goes to standard error only.
    struct Unlisten {
        ~Unlisten() { platform::log::setSink({}); }
    } unlisten;

    registerModelServices();
    auto app = AppDelegate_Base::create();
    app->applicationDidFinishLaunchingBase();
    app->setIsCanSave(true);
    // As the settings screen does: the folder first, then the switch.
    auto& cloud = kivCloudCoordinator::coordinator();
    if (platform::services::FolderCloudContainer::configuredRoot() != o.cloud)
        platform::services::FolderCloudContainer::setUserFolder(o.cloud);
    cloud.setIsCloudEnabled(!o.off);
    runFor(o.wait);
    if (!o.off && cloud.status() != kivCloudCoordinator::StatusActive) {
        report(*app, o);
        return 3;
    }

    if (!o.folder.empty()) {
        auto folder = sharedFolder(*app, o.folder, o.share, o.mode);
        if (!folder || !folder->drillDown()) {
            report(*app, o);
            return 4;
        }
        if (!o.renameFrom.empty() && !renameObject(*app, folder, o.renameFrom, o.renameTo)) {
            report(*app, o);
            return 5;
        }
        switchMode(*app, folder, o.mode);
        if (!o.add.empty()) addObject(*app, folder, o.add);
        if (!o.addFolder.empty()) addFolder(*app, folder, o.addFolder);
    }
    runFor(o.run);
    report(*app, o);
    app->applicationWillTerminate();
    runFor(0.5);
    return 0;
}
