#pragma once
// The codes the records share: object type codes, their sections and link classes, the
// bits of the object, link and settings flag words, route point bits and object link types,
// with the value aliases every record uses. The numbers are stored in databases and archives;
// never renumber one.
#include <cstdint>
#include <optional>
#include <string>

using OptString = std::optional<std::string>;
using OptDate = std::optional<double>;  // seconds since 1970

// Type codes of diagram elements (`kivType`). The hundreds give the palette section.
enum ObjectType : int32_t {
    ObjectTypeObject = 0,              // a plain object
    ObjectTypeDiagram = 1,             // a diagram (a drill-down or the root)
    ObjectTypeCommonProcess = 100,     // process
    ObjectTypeDataProcess = 101,       // process on data
    ObjectTypeLogisticsProcess = 102,  // process moving material
    ObjectTypeCommonResource = 200,    // resource
    ObjectTypeDataResource = 201,      // resource of data
    ObjectTypeDocument = 202,          // document
    ObjectTypeDataDocument = 203,      // data document; also the timing keeper's type
    ObjectTypeResourcePack = 204,      // pack of resources
    ObjectTypeLogicStep = 300,         // palette heading only
    ObjectTypeDecisionPoint = 301,     // decision step
    ObjectTypeTimeBuffer = 302,        // time buffer
    ObjectTypeGroup = 303,             // group of objects
    ObjectTypeTrigger = 400,           // trigger
    ObjectTypeProxy = 401,             // proxy of another object
    ObjectTypeSupportUnit = 500,       // palette heading only
    ObjectTypeFolder = 501,            // folder
    ObjectTypeComment = 502,           // comment
    ObjectTypeVarious = 10000,         // a mixed selection in pickers
};

// The codes that make an object, each of a class (the plain object and the diagram core's own,
// every other one of a folder above core, which registers it through its class's
// `registerType` in registerModelParts). A code added above with a class of its own is added
// here too: the registration ends by stopping the program when a code of this list has no
// class, or a class serves a code not in it (objecttypes::requireEveryClass,
// core/ObjectTypes.h), and the tests walk every type through this list.
inline constexpr ObjectType ObjectTypesWithClass[] = {
    ObjectTypeObject, ObjectTypeDiagram,
    ObjectTypeCommonProcess, ObjectTypeDataProcess, ObjectTypeLogisticsProcess,
    ObjectTypeCommonResource, ObjectTypeDataResource, ObjectTypeDocument, ObjectTypeDataDocument,
    ObjectTypeResourcePack,
    ObjectTypeDecisionPoint, ObjectTypeTimeBuffer, ObjectTypeGroup,
    ObjectTypeTrigger, ObjectTypeProxy,
    ObjectTypeFolder, ObjectTypeComment,
};

// Palette sections (`kivTypeSection`): the hundreds of a type code.
enum ObjectSection : int32_t {
    ObjectSectionObject = 0,      // codes below 100
    ObjectSectionProcess = 100,   // 100 to 199
    ObjectSectionResource = 200,  // 200 to 299
    ObjectSectionLogic = 300,     // 300 to 399
    ObjectSectionTrigger = 400,   // 400 to 499
    ObjectSectionSupport = 500,   // 500 and above, and negative codes
};

// Link classes (`kivTypeClass`) of a type; a link takes the strongest class of its ends.
enum LinkClass : int32_t {
    LinkClassNone = 0,         // not linkable (object, diagram, mixed selection)
    LinkClassMaterial = 1,     // material control link
    LinkClassData = 2,         // data control link
    LinkClassDescription = 3,  // description link
};

// Bits of an object's flags word ("object_flags"); 0x10 and 0x20 are unused.
enum ObjectFlag : uint64_t {
    ObjectFlagCompleteBonusFixed = 0x1,  // the complete bonus was set by hand
    ObjectFlagCalendarPost = 0x2,        // posted to the calendar
    ObjectFlagStartDateFixed = 0x4,      // the start date was set by hand
    ObjectFlagHaveProxy = 0x8,           // a proxy stands for the object
    ObjectFlagHiddenOrLocked = 0x40,     // hidden or locked
    ObjectFlagSystemObject = 0x80,       // made by the system (a system folder)
    ObjectFlagTOCNoETWarn = 0x100,       // analysis: no warning about a missing expected time
    ObjectFlagTOCCriticalPath = 0x200,   // analysis: on the critical path
    ObjectFlagTOCNeedBuffer = 0x400,     // analysis: needs a buffer
    ObjectFlagExpandedInGantt = 0x800,   // expanded in the Gantt chart
    ObjectFlagA = 0x1000,                // free flag A (a diagram's footer switch)
    ObjectFlagB = 0x2000,                // free flag B
    ObjectFlagC = 0x4000,                // free flag C
    ObjectFlagRemindersPost = 0x8000,    // posted to the reminders
    ObjectFlagPreview = 0x10000,         // shows a preview image
};

// Timing modes of a run record (kivTiming's kReal, kPlan and kBothModes); the class-wide
// timing mode shown (kivObject::timingMode) is one of the first two.
enum TimingMode : int32_t {
    TimingModeReal = 0,    // the real run
    TimingModePlan = 1,    // the planned run
    TimingModeBoth = 100,  // both, where a call takes either
};

// States of a run record and of an object's current timing (`timingState:`); they pick the
// drawing colours. A port asked for as TimingPortAny accepts a run completed on any output option.
// Which function moves a run from one state to another: the table at the top of
// execution/kivObject_run.cpp.
enum TimingState : int32_t {
    TimingStateNone = 0,     // no run
    TimingStateRunning = 1,  // running, or done on another output option than the one asked
    TimingStateDone = 2,     // done
    TimingStateStopped = 3,  // stopped without an end
    TimingStateFailed = 4,   // stopped with an end
};
inline constexpr int64_t TimingPortAny = 1000;

// The diagram row every tree starts from: the root diagram is stored with this `kivID`.
inline constexpr uint64_t RootDiagramID = 1;

// How a calendar joins a composite calendar (an assignment's `addMode`, a calendar part's
// `mode`); the parts combine in this order.
enum CalendarAddMode : int32_t {
    CalendarAddSum = 0,        // "+": adds its working time
    CalendarAddExclusive = 1,  // "⊕": adds, and only where it works itself
    CalendarAddMultiply = 2,   // "⊙": scales the working time by its performance in percent
    CalendarAddStrict = 3,     // a second "⊕" of one day: only where both work (never stored)
};

// Types of a work resource (`resourceType`), the sections of its list.
enum WorkResourceType : int32_t {
    WorkResourceHuman = 0,      // a person
    WorkResourceEquipment = 1,  // a machine or tool
    WorkResourceCompany = 2,    // an organisation (a contact's company)
};

// Types of a material resource (`resourceType`), the sections of its list.
enum MaterialType : int32_t {
    MaterialMeansOfPayment = 0,  // money: amounts in a currency
    MaterialConsumable = 1,      // consumable item
    MaterialEnergy = 2,          // energy resource
    MaterialNatural = 3,         // natural resource
    MaterialDetail = 4,          // detail
    MaterialProduct = 5,         // product
};

// Types of a location (`locationType`), the sections of its list.
enum LocationType : int32_t {
    LocationGeographical = 0,  // a place on the map, with an address
    LocationInformation = 1,   // an information location, with an address on the web
    LocationLogical = 2,       // a logical position, with a description
};

// How a folder shares its diagrams through the cloud (a folder's `syncMode`, kept in its
// `altCount`; a cloud document's "kivDiagrammStore-syncMode"). Any other stored number reads as none.
enum SyncMode : int32_t {
    SyncModeNone = 0,     // not shared
    SyncModeCatalog = 1,  // catalog: both sides' diagrams are reconciled object by object
    SyncModeVersion = 2,  // version: the newer copy replaces the older, which is kept as a version
};
// A stored sync mode as one of the three (an unknown number is none).
constexpr int32_t knownSyncMode(int32_t mode) {
    return (mode == SyncModeCatalog || mode == SyncModeVersion) ? mode : SyncModeNone;
}

// Where an object is posted outside the application (`extAppPostType`).
enum ExtAppPostType : int32_t {
    ExtAppPostNone = 0,       // not posted
    ExtAppPostCalendar = 1,   // posted to the calendar as an event
    ExtAppPostReminders = 2,  // posted to the reminders
};

// Display units of durations (`timeUnitType`).
enum TimeUnit : int32_t {
    TimeUnitNone = 0,    // unset
    TimeUnitSecond = 1,  // second
    TimeUnitMinute = 2,  // minute
    TimeUnitHour = 3,    // hour
    TimeUnitDay = 4,     // day
    TimeUnitMonth = 5,   // month
    TimeUnitYear = 6,    // year
    TimeUnitWeek = 7,    // week
    TimeUnitQuarter = 8, // quarter (three months; a scale unit, also shown as a period)
};

// How the default time unit of new estimates is chosen (`defaultTimeUnitsPolicy`).
enum TimeUnitsPolicy : int32_t {
    TimeUnitsPolicyUnset = 0,     // not read yet
    TimeUnitsPolicyFixed = 1,     // a fixed default unit
    TimeUnitsPolicyLastUsed = 2,  // the unit the user selected last becomes the default
};

// How often autosave runs (the settings row's `autosave_level`).
enum AutoSaveLevel : int64_t {
    AutoSaveOff = 0,         // no autosave timer
    AutoSaveEveryMinute = 1, // every 60 s
    AutoSaveEvery5Min = 2,   // every 300 s
    AutoSaveEvery10Min = 3,  // every 600 s
};

// Units of the Gantt chart's time scale (`scaleUnits`): the duration codes plus the quarter.
enum GanttScaleUnit : int32_t {
    GanttScaleMinute = 2,   // one minute per column
    GanttScaleHour = 3,     // one hour per column
    GanttScaleDay = 4,      // one day per column
    GanttScaleMonth = 5,    // one month per column
    GanttScaleYear = 6,     // `dateUnitsInUnit` years per column
    GanttScaleWeek = 7,     // one calendar week per column
    GanttScaleQuarter = 8,  // three months per column
};

// Kinds of trigger (a trigger's `altCount`).
enum TriggerType : int64_t {
    TriggerTypeNone = 0,    // no kind stored: shown as manual, without a detail row
    TriggerTypeManual = 1,  // fired by hand
    TriggerTypeDate = 2,    // fires at a date
    TriggerTypeDelay = 3,   // fires a delay after its start
    TriggerTypePort = 4,    // activated by a port
};

// Bits of a link's flags word ("link_flags"); 0x4 is unused.
enum LinkFlag : uint64_t {
    LinkFlagForsed = 0x1,          // iterator input
    LinkFlagEmergency = 0x2,       // emergency link
    LinkFlagNotTouched = 0x8,      // the route was never edited by hand
    LinkFlagCriticalPath = 0x200,  // analysis: on the critical path
    LinkFlagNeedBuffer = 0x400,    // analysis: needs a buffer
};

// Type bits of a link's route point.
enum LinkPointType : int64_t {
    LinkPointHorizontal = 1,  // the segment from this point runs horizontally
    LinkPointVertical = 2,    // the segment from this point runs vertically
    LinkPointEnd = 4,         // the point ends the route
    LinkPointStart = 8,       // the point starts the route
};

// Sides of an object and directions of a route, combined as bit sets.
enum Direction : int64_t {
    DirectionNone = 0,
    DirectionLeft = 1,         // left side; toward smaller x
    DirectionRight = 2,        // right side; toward larger x
    DirectionTop = 4,          // top side; upward, toward smaller y
    DirectionBottom = 8,       // bottom side; downward, toward larger y
    DirectionHorizontal = 3,   // left or right
    DirectionVertical = 12,    // top or bottom
    DirectionAny = 15,         // every direction
};

// Extra bits of the side flags of a port (kivObject::portFlags), beside the Direction bit.
enum PortSide : int64_t {
    PortSideTopOrBottom = 0x10,  // the point lies on the top or bottom edge
    PortSideLeftOrRight = 0x20,  // the point lies on the left or right edge
};

// Kinds of object link ("link_type" of kiv_object_link).
enum ObjectLinkType : int32_t {
    ObjectLinkTypePlain = 0,          // a record of no kind
    ObjectLinkTypeAssignment = 1,     // work resource assigned to the object
    ObjectLinkTypeFolderVersion = 2,  // version diagram held by a folder
    ObjectLinkTypeMaterialUsage = 3,  // material resource used by the object
    ObjectLinkTypeAllocation = 4,     // location allocated to the object
    ObjectLinkTypeDiagramLayer = 5,   // layer of a diagram
};

// The main screens (the settings' "diagram_type" remembers the one to open at launch).
enum RootViewType : int64_t {
    RootViewTypeBase = 0,     // the base screen (no screen of its own)
    RootViewTypeDiagram = 1,  // the diagram screen
    RootViewTypeGantt = 2,    // the Gantt screen
    RootViewTypeReport = 3,   // the report screen (never reopened at launch)
};

// Edit modes of the canvas (`editMode`): what a touch on the diagram does.
enum EditMode : int32_t {
    EditModeView = 0,             // taps open, drill and show; no editing
    EditModeEdit = 1,             // editing, nothing selected
    EditModeNewObject = 2,        // a drag draws a new object
    EditModeNewObjectRect = 3,    // the new object's rectangle is being drawn
    EditModeObjectSelected = 4,   // one object selected; a drag moves it
    EditModeHandleDrag = 5,       // a handle of the selected object is dragged
    EditModeNewLink = 6,          // a drag from an object draws a link
    EditModeLinkDrawn = 7,        // a link is being drawn
    EditModeLinkEdit = 8,         // one link selected for editing
    EditModeDelete = 9,           // a tap deletes
    EditModeSelectionFrame = 11,  // a selection frame is being drawn
    EditModeSelectionMove = 12,   // the selection is being moved
    EditModeQuickLink = 14,       // a link is drawn from the link handle
    EditModeListOrderDrag = 15,   // a list-order badge is dragged
};

// Export formats a main screen is asked about (`canExportFormat`).
enum ExportFormat : int32_t {
    ExportFormatPrint = 0,  // printing
    ExportFormatPDF = 3,    // PDF file
    ExportFormatXML = 5,    // XML file
    ExportFormatCSV = 6,    // CSV file
    ExportFormatHTML = 7,   // HTML file
};

// Background jobs of a main screen (`dataFor`); 0 while none runs.
enum JobCode : int32_t {
    JobNone = 0,               // no job runs
    JobSendPDF = 1,            // PDF file of the diagram
    JobPrint = 2,              // print the diagram
    JobSendPVN = 3,            // mail the single-diagram archive
    JobSavePVN = 4,            // save the single-diagram archive
    JobSendOPML = 5,           // mail the outline
    JobSaveOPML = 6,           // save the outline
    JobImportPVN = 7,          // import an archive
    JobImportFile = 8,         // import a file
    JobSaveLNT = 9,            // save the exchange file
    JobAnalyseAsProject = 10,  // project analysis
    JobRestoreUserGuide = 11,  // restore the user guide
    JobSendCSV = 12,           // CSV file
    JobSendXML = 13,           // XML file
    JobSendHTML = 14,          // HTML file
};

// Bits of a material usage's flags word.
enum MaterialUsageFlag : uint64_t {
    MaterialUsageFlagProducing = 0x1,  // the object produces the material instead of consuming it
    MaterialUsageFlagInTotal = 0x2,    // set on roll-up usages
};

// Bits of the settings flags word ("settings_flags"); the "Off" bits are set when their
// setting is off.
enum SettingsFlag : uint64_t {
    SettingsFlagGrid = 0x1,                    // show the grid
    SettingsFlagShadow = 0x2,                  // objects draw shadows
    SettingsFlagUserGuideInLists = 0x4,        // the user guide shows in the lists
    SettingsFlagObjectPadOff = 0x8,            // the object pad is not used
    SettingsFlagAddSecondPage = 0x10,          // printing adds a second page
    SettingsFlagReviewWritten = 0x20,          // the user wrote a review
    SettingsFlagListOrders = 0x40,             // show list-order numbers
    SettingsFlagVersioned = 0x80,              // the file is versioned (always set)
    SettingsFlagFolderNameInEvent = 0x100,     // calendar events carry the folder name
    SettingsFlagSafeCalendar = 0x200,          // safe calendar
    SettingsFlagLowMemory = 0x400,             // low memory mode
    SettingsFlagVersion = 0x800,               // the version flag
    SettingsFlagGanttNamesToningOff = 0x1000,  // Gantt names are not toned
    SettingsFlagGanttDiagramToningOff = 0x2000,  // Gantt diagrams are not toned
    SettingsFlagTacticalColoringOff = 0x4000,  // no tactical colouring
    SettingsFlagTimingKeepersOff = 0x8000,     // no timing keepers
    SettingsFlagAutoplannerOff = 0x10000,      // no autoplanner
    SettingsFlagAutoOrderOff = 0x20000,        // no automatic list order
    SettingsFlagAutoThumbnailsOff = 0x40000,   // no preview thumbnail on a new drill-down
};

// How a report takes in the drill-downs of its diagram (`structType`).
enum ReportStructType : int32_t {
    ReportStructDiagram = 0,    // the rows of the chosen diagram only
    ReportStructPlain = 1,      // every diagram of the tree as a section of its own
    ReportStructTree = 2,       // drill-down rows nested under their object, indented
    ReportStructGanttTree = 3,  // as the tree, only into drill-downs expanded in the Gantt chart
};

// What a report column shows (`fieldType`).
enum ReportFieldType : int32_t {
    ReportFieldUID = 1,                // the object's identifier
    ReportFieldOrdinalNumber = 2,      // its list number
    ReportFieldWBS = 3,                // its WBS number
    ReportFieldIndentLevel = 4,        // the row's nesting level
    ReportFieldName = 5,               // its name
    ReportFieldDescription = 6,        // its description
    ReportFieldObjectClass = 7,        // the section of its type
    ReportFieldObjectType = 8,         // its type
    ReportFieldDrillDown = 9,          // "Yes" when it has a drill-down
    ReportFieldParent = 10,            // the object whose drill-down holds it
    ReportFieldPredecessors = 11,      // sources of its incoming links
    ReportFieldSuccessors = 12,        // targets of its outgoing links
    ReportFieldStartDate = 13,         // start of the real timing
    ReportFieldEndDate = 14,           // end of the real timing
    ReportFieldProgress = 15,          // progress of the real timing, percent
    ReportFieldPlanStartDate = 16,     // start of the plan timing
    ReportFieldPlanEndDate = 17,       // end of the plan timing
    ReportFieldExpectedTime = 18,      // expected duration
    ReportFieldOptimisticTime = 19,    // optimistic duration
    ReportFieldPessimisticTime = 20,   // pessimistic duration
    ReportFieldMostLikelyTime = 21,    // most likely duration
    ReportFieldCriticalPath = 22,      // "Yes" on the critical chain
    ReportFieldWorkResources = 23,     // its assignments
    ReportFieldFolderName = 24,        // the folder that holds it
    ReportFieldRealTime = 25,          // duration of the real timing
    ReportFieldPlanTime = 26,          // duration of the plan timing
    ReportFieldMaterialUsed = 27,      // material amounts of the current timing mode
    ReportFieldMaterialExpected = 28,  // expected material amounts
    ReportFieldMaterialPlan = 29,      // planned material amounts
    ReportFieldMaterialReal = 30,      // real material amounts
    ReportFieldLocation = 31,          // its location and destination
};

// Bits of a report field's `format` (their meaning depends on the field's class).
enum ReportFormatBit : int64_t {
    ReportFormatDateNone = 0x1,     // dates: no date part
    ReportFormatDateMedium = 0x2,   // dates: medium date part
    ReportFormatDateLong = 0x4,     // dates: long date part
    ReportFormatTimeNone = 0x10,    // dates: no time part
    ReportFormatTimeMedium = 0x20,  // dates: medium time part
    ReportFormatTimeLong = 0x40,    // dates: long time part
    ReportFormatRefWBS = 0x1,       // references: the WBS number
    ReportFormatRefListOrder = 0x2, // references: the list number
    ReportFormatShortNames = 0x1,   // resources, locations: short names; material: amount only
    ReportFormatAddMode = 0x2,      // work resources: the assignment-mode letter
    ReportFormatUnits = 0x4,        // work resources: percentage; locations: role letters
    ReportFormatOnePerLine = 0x80,  // resources, material: one entry per line
    ReportFormatDontMerge = 0x1,    // description: kept apart from the name (set by the editor only)
};

// How an object passes a run on (`flowMode`).
enum FlowMode : int32_t {
    FlowModeNormal = 0,  // the run goes on when the object completes
    FlowModeModal = 1,   // the object holds the flow while it runs
};

// Stages a card opens at: a page of the inspector and a detail card pushed over it.
enum CardStage : int32_t {
    CardStageNone = 0,       // the inspector only
    CardStageTiming = 1,     // Schedule page and the timing card
    CardStageDecision = 2,   // General page and the decision card
    CardStageTime = 3,       // Project page and the three-point time editor
    CardStageChecklist = 4,  // General page and the checklist card
};

// Tabs of the inspector (tags; the remembered tab in "zendrak.Plenvio:inspector_page").
enum InspectorPage : int32_t {
    InspectorPageGeneral = 0,    // name, type and the object's own rows
    InspectorPageSchedule = 1,   // timings and dates
    InspectorPageProject = 2,    // estimates, resources, materials
    InspectorPageLinks = 3,      // inputs and outputs
    InspectorPageAuxiliary = 4,  // location, links out, extras
};
