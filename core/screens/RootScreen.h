#pragma once
// What the panels a main screen opens (the options, their Send & Load, settings and file pages,
// the new-project wizard), a card that jumps to an object and the import queue ask of that main
// screen: what it shows and which options matter there, show another diagram, open and close
// the panels it presents, and the commands it runs as jobs behind its wait screen.
// kivRootViewController answers; a panel holds it unretained, and AppServices hands out the one
// shown. The panels ask here, not through the root screen's header, so that they and the
// screens that open them do not include one another.
#include <cstdint>
#include <memory>
#include <string>

class kivObject;

class RootScreen {
public:
    virtual ~RootScreen() = default;

    // ---- what the screen shows ----
    // Its root view type (RootViewType... in core/Vocabulary.h).
    virtual int64_t rootViewType() const = 0;
    // Which mode rows the options offer: the timing mode, the diagram type.
    virtual bool isTimingModeMatter() = 0;
    virtual bool isDiagramTypeMatter() = 0;
    virtual bool canShowChecklist() const = 0;
    // Whether the shown diagram carries the marks of an analysis as a project.
    virtual bool haveTOCMarks() = 0;
    // The export options it offers: a format (ExportFormat...), the page orientation (or the one
    // it keeps when that does not matter), the drill-downs.
    virtual bool canExportFormat(int32_t format) = 0;
    virtual bool isOrientationMatter() = 0;
    virtual bool isFixedPortrait() = 0;
    virtual bool isIncludeDrillDowns() = 0;
    // The job under way (JobNone when none runs).
    virtual int32_t dataFor() const = 0;

    // ---- another diagram or screen ----
    virtual void showDiagramm(uint64_t diagrammID) = 0;
    // The diagram that holds the object, with the object in focus.
    virtual void showDiagrammFor(const std::shared_ptr<kivObject>& obj) = 0;
    // Closes the options panel; another type than the shown one switches the main screen.
    virtual void setRootViewTo(int64_t type) = 0;

    // ---- the panels it presents ----
    virtual void dismissOptions() = 0;
    virtual void dismissOptionsAnimate(bool animated) = 0;
    // Closes whatever screen it presents (a centre with the card opened in it).
    virtual void dismissPresented(bool animated) = 0;
    virtual void openQueues() = 0;
    virtual void showChecklist() = 0;
    // The centres and the new-project wizard, each after the options panel is closed.
    virtual void openCalendars() = 0;
    virtual void openWorkResources() = 0;
    virtual void openMaterialResources() = 0;
    virtual void openLocations() = 0;
    virtual void openNewProject() = 0;

    // ---- a setting changed ----
    virtual void timingModeHasChanged() = 0;
    virtual void diagramStyleHasChanged() = 0;
    virtual void pageFormatChanged() = 0;
    // Takes the analysis marks off the shown diagram.
    virtual void clearTOCMarks() = 0;

    // ---- commands, each run as the screen's job ----
    virtual void printDiagramm(bool drillDowns, bool landscape) = 0;
    virtual void sendPDF(bool drillDowns, bool landscape) = 0;
    // `encoding` is the platform's string-encoding number.
    virtual void sendCSV(uint64_t encoding) = 0;
    virtual void sendXML() = 0;
    virtual void sendHTML() = 0;
    virtual void savePVN() = 0;
    virtual void saveLNT() = 0;
    virtual void saveOPML() = 0;
    virtual void importFile(const std::string& path) = 0;
    virtual void analyseAsProject() = 0;
    virtual void restoreUserGuide() = 0;
};
