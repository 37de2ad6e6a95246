// Builds the user guide through the model and writes it as the diagram archive the launch
// restores into the User Guide folder: `make_user_guide OUTPUT.pvn`. The guide's root diagram
// holds one folder per screen, linked in reading order; each folder opens on a diagram of the
// screen's parts, linked in the order a user meets them, with a comment on how to get there.
// It runs on a store of its own in a temporary home, so nothing of the user's is touched.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/AppDelegate_Base.h"
#include "core/kivDiagramm.h"
#include "core/kivLink.h"
#include "core/kivObject.h"
#include "core/screens/ModelServices.h"
#include "exchange/DiagramFile.h"
#include "platform/foundation/time/Clock.h"

namespace {

// One entry of a chapter, drawn as one process object on the chapter's page. Both pointers refer
// to string literals, so nothing here is owned or freed.
struct Part {
    const char* name;
    const char* description;
};

// One screen of the guide. The name titles both the folder and the diagram inside it, the
// description goes on the folder, and howToOpen becomes the text of the comment above the parts.
// The order of the parts sets both their places and their links, so moving an entry rewires the
// page.
struct Chapter {
    const char* name;
    const char* description;
    const char* howToOpen;
    std::vector<Part> parts;
};

// The list is built on the first call and lives until the program ends, so references into it stay
// valid while buildGuide works. Its order sets the folders' places and links on the root diagram.
// A new chapter needs only an entry here, because the layout is computed from the index.
const std::vector<Chapter>& chapters() {
    static const std::vector<Chapter> all = {
        {"Diagrams and folders",
         "Everything lives in diagrams: the Desktop is the top diagram, and a folder opens on a diagram of its own.",
         "The application starts on the Desktop or on the diagram you left.",
         {{"Desktop", "The top diagram. It holds the User Guide, the Import folder and your own folders."},
          {"Folder", "Double-tap a folder to open the diagram inside it. Any object can get a drill-down diagram."},
          {"Roll up", "The roll-up button returns to the diagram one level up; hold it to pick any level."},
          {"Saving", "Changes are saved as you work and at the autosave interval chosen in Settings."}}},
        {"Diagram screen",
         "The canvas shows the objects of a diagram and the links between them.",
         "Open any folder or drill-down.",
         {{"Add objects", "Drag an object type from the object panel onto the canvas, or add one from the toolbar."},
          {"Link objects", "Drag from one object to another to link them: the link says what follows what."},
          {"Edit", "Select an object to move or resize it; tap it again to open the inspector with its name, "
                   "description, timing and resources."},
          {"Timing", "Each object carries real and plan timing; the timing mode in the options menu chooses which is shown."},
          {"Pink and red", "In real time, pink ground and red frames mark running work; green, work done. "
                           "Settings: Tactical coloring."}}},
        {"Options menu",
         "The Options button of every main screen opens the options menu.",
         "Tap Options on the toolbar of the diagram, Gantt or report screen.",
         {{"Mode", "Switch the timing mode between real time and planning, and the main screen between the flow "
                   "diagram and the Gantt chart."},
          {"Commands", "Open the task queues, the task calendar, the checklist and the reports."},
          {"Operations", "Start a new project, send or export the diagram, analyse it as a project or clear the analysis."},
          {"Diagram style", "Choose the colour scheme of all diagrams: Draft, Cyberpunk, Pastel, Blueprint or Snowfield."}}},
        {"Settings",
         "Every application-wide setting, each applied and saved at once.",
         "Options menu, then Settings.",
         {{"Diagram view", "Grid, shadows, object numbers, the object panel, tactical colouring, thumbnails and the "
                           "copyright line of printed pages."},
          {"Timing", "The autoplanner, timing keepers, automatic numbering and the default time unit."},
          {"Gantt chart", "Which load sections the Gantt chart shows under its rows, and how it tones them."},
          {"System", "Calendar event templates, the autosave interval, restoring the user guide and lost objects, "
                     "the low memory mode and the page format."}}},
        {"Gantt chart",
         "The objects of a diagram as bars on a time scale, in list order.",
         "Options menu, Diagram type: Gantt.",
         {{"Rows", "Each object is a row with its real and plan bars; drill-downs fold open below their object."},
          {"Load sections", "Work resources, material resources and locations show their load under the rows; "
                            "Settings turns each section on or off."},
          {"Order", "The list order of the diagram sets the order of the rows."}}},
        {"Reports",
         "Tables of the objects of a diagram, printed or sent as files.",
         "Options menu, Reports.",
         {{"Report types", "Pick a report from the list; Settings adds the standard reports again."},
          {"Export", "Send & Load makes PDF, CSV, XML, HTML, PVD, LNT and OPML files of the diagram, and prints it."}}},
        {"Task queues",
         "Run a diagram as a workflow: its objects become tasks that wait for their turn.",
         "Options menu, Task Queues.",
         {{"Queues", "Tasks appear in the queue of their work resource when the objects before them are done."},
          {"Task calendar", "The tasks of each day, opened from the options menu."}}},
        {"Calendars",
         "Working days, working hours and exceptions used by the planning.",
         "Settings, Manage calendars.",
         {{"Calendar", "Set the working intervals of each week day."},
          {"Exceptions", "Holidays and other days or periods with their own working time."},
          {"Default calendar", "Settings, Default calendar: the calendar that work without its own calendar follows."}}},
    };
    return all;
}

// Creates an object of the given type, fills it in and puts it on the diagram. The object is
// returned so that the caller can link it or nest a page in it; the calls that make comments need
// neither and drop the result.
std::shared_ptr<kivObject> addObject(const std::shared_ptr<kivDiagramm>& d, int32_t type, const std::string& name,
                                     const std::string& description, platform::Rect rect) {
    auto o = kivObject::kivObjectByType(type);
    o->setName(name);
    o->setDescription(description);
    o->setRect(rect);
    d->addObject(o, true);
    return o;
}

std::shared_ptr<kivDiagramm> newDiagram(const std::string& name) {
    // The root and the chapter pages share this size, which bounds the grids in buildGuide: four
    // rows of folders end at 150 + 3 * 220 + 120 = 930 and four rows of parts at 160 + 3 * 200 +
    // 110 = 870, while a fifth row of either would pass 954.
    return kivDiagramm::diagrammWithName(name, platform::Rect{0, 0, 1024, 954});
}

// Ties an object and its page in both directions: the object gets the page as its drill-down and
// the page gets the object as its parent. Keep the two calls together, or the two sides disagree.
void nest(const std::shared_ptr<kivObject>& o, const std::shared_ptr<kivDiagramm>& d) {
    o->setDrillDown(d);
    d->setParent(o);
}

void link(const std::shared_ptr<kivDiagramm>& d, const std::shared_ptr<kivObject>& from,
          const std::shared_ptr<kivObject>& to) {
    // From the right edge of one to the left edge of the next (or top, on the next row).
    auto l = kivLink::createWithFrom(from, to);
    const platform::Rect a = from->rect(), b = to->rect();
    // Exact equality is enough, because objects of one row get their y from the same expression
    // with the same row number.
    const bool sameRow = a.y == b.y;
    // Folders 0 and 1 stand at (62, 150) and (292, 150), each 150 by 120, so their link runs from
    // (212, 210) to (292, 210). Folder 3 at (752, 150) and folder 4 at (62, 370) are on different
    // rows, so that link runs from the bottom middle (827, 270) to the top middle (137, 370).
    l->add(LinkPointStart, sameRow ? platform::Point{a.x + a.width, a.y + a.height / 2}
                                   : platform::Point{a.x + a.width / 2, a.y + a.height});
    l->add(LinkPointEnd, sameRow ? platform::Point{b.x, b.y + b.height / 2} : platform::Point{b.x + b.width / 2, b.y});
    d->addLink(l);
}

// Lays out the root diagram and the chapter pages in one pass over the chapters. The comments stay
// outside the reading order: only folders are linked to folders and parts to parts.
std::shared_ptr<kivDiagramm> buildGuide() {
    auto root = newDiagram("User Guide");
    addObject(root, ObjectTypeComment, "Welcome",
              "This guide shows the screens of Plenvio. Open a folder to see the parts of its screen; the links "
              "give the order to read them in.",
              {62, 40, 900, 60});
    std::shared_ptr<kivObject> previous;
    const auto& all = chapters();
    for (size_t i = 0; i < all.size(); ++i) {
        const auto& c = all[i];
        // Four folders to a row. The row number relies on integer division before the cast: folder
        // 5 is in column 1, row 1, at x = 62 + 230 = 292 and y = 150 + 220 = 370.
        const double x = 62 + static_cast<double>(i % 4) * 230, y = 150 + static_cast<double>(i / 4) * 220;
        auto folder = addObject(root, ObjectTypeFolder, c.name, c.description, {x, y, 150, 120});
        auto page = newDiagram(c.name);
        nest(folder, page);
        addObject(page, ObjectTypeComment, "How to open", c.howToOpen, {62, 40, 900, 60});
        // Declared inside the loop so that each page starts a chain of its own and no link joins
        // parts of two chapters.
        std::shared_ptr<kivObject> before;
        for (size_t j = 0; j < c.parts.size(); ++j) {
            // Parts are wider than folders, so three fit in a row: part 4 lands in column 1, row
            // 1, at (362, 360).
            const double px = 62 + static_cast<double>(j % 3) * 300, py = 160 + static_cast<double>(j / 3) * 200;
            auto part = addObject(page, ObjectTypeCommonProcess, c.parts[j].name, c.parts[j].description,
                                  {px, py, 180, 110});
            // The first part has nothing before it, so a page of five parts gets four links.
            if (before) link(page, before, part);
            before = part;
        }
        if (previous) link(root, previous, folder);
        previous = folder;
    }
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_user_guide OUTPUT.pvn\n");
        return 2;
    }
    // Made absolute before the launch, so a bare file name still yields a parent directory to
    // create below, and a later change of the working directory cannot redirect the output.
    const std::filesystem::path output = std::filesystem::absolute(argv[1]);
    // A writable array, because mkdtemp replaces the X characters in place. The home pointer
    // points into it, so the array has to last until the directory is removed at the end.
    char pattern[] = "/tmp/plenvio-guide-XXXXXX";
    const char* home = mkdtemp(pattern);
    if (!home) {
        std::perror("make_user_guide: temporary home");
        return 1;
    }
    // Set before the services are registered and the delegate is created, so that the whole launch
    // runs with the temporary home in its environment.
    setenv("PLENVIO_HOME", home, 1);
    registerModelServices();
    int status = 0;
    {
        // The delegate, the guide and the output stream are confined to this block, so these
        // handles are released before the temporary home is deleted. The guide is declared after
        // the delegate and is therefore released first.
        auto delegate = AppDelegate_Base::create();
        delegate->beginBaseLaunch();
        delegate->loadState();
        delegate->setIsCanSave(true);
        auto guide = buildGuide();
        const std::vector<uint8_t> data = DiagramFile::makePVNData(*guide);
        std::filesystem::create_directories(output.parent_path());
        std::ofstream out(output, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Closed before the check, since buffered bytes may reach the disk only now and a failed
        // flush shows up in the stream's state.
        out.close();
        // One test covers a failed open, write or close. Empty data is tested separately, because
        // writing zero bytes succeeds and would leave an empty archive with exit status 0.
        if (data.empty() || !out) {
            std::fprintf(stderr, "make_user_guide: cannot write %s\n", output.c_str());
            status = 1;
        }
    }
    // The error code overload keeps a failed cleanup from throwing, so the exit status still tells
    // only whether the guide was written.
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return status;
}
