#pragma once
// What the application shares with the Today widget, a separate program that links none of
// the application's code: the name of the defaults suite both open, and its four keys. The
// application writes them when it resigns active; the widget only reads them.

// The application group's defaults suite.
inline constexpr const char* kivAppGroupSuite = "group.zendrak.Plenvio";

// The focus object's identifier (an integer; 0: there is none).
inline constexpr const char* kFocusObjectIDKey = "focusObjectID";
// The focus object's picture: PNG bytes in pixels at the device's scale.
inline constexpr const char* kFocusObjectImageKey = "focusObjectImage";
// The name of the diagram that holds the focus object (spelled so in stored suites).
inline constexpr const char* kFocusObjectDiagramNameKey = "focusObjectDiagamName";
// The folder line's text ("No context object", localised, when there is no focus object).
inline constexpr const char* kFocusObjectFolderNameKey = "focusObjectFolderName";
