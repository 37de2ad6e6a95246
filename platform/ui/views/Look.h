/*
 * Gathers numbers, fonts and colours in one namespace for views to share. Sizes and durations are
 * compile-time constants; fonts and colours are inline functions that build their value on each
 * call, so they do not depend on the order in which source files are initialised. No entry is
 * defined by another, so where two are equal, changing one leaves the other as it was.
 */
#pragma once
// The UI kit's one light look: the default sizes (points), fonts and colours every built-in
// view draws with. Screens that give their own numbers use theirs; everything else uses these.
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform::ui::look {

// --- sizes ---
inline constexpr double kStatusBarHeight = 20;
// Below a status bar of kStatusBarHeight, a bar of this height ends 20 + 44 = 64 points down.
inline constexpr double kNavigationBarHeight = 44;
inline constexpr double kToolbarHeight = 44;
inline constexpr double kTabBarHeight = 49;
inline constexpr double kBarItemSpacing = 8;
inline constexpr double kBarEdgeMargin = 16;
// The same 17 as in bodyFont, titleFont and buttonFont, but written separately: a new size has to
// be entered there too if they are to stay equal.
inline constexpr double kBarTextSize = 17;
// Half a point, which is one whole pixel on a display with two pixels to the point.
inline constexpr double kHairline = 0.5;

inline constexpr double kRowHeight = 44;
inline constexpr double kCellInset = 15;
inline constexpr double kGroupedHeaderHeight = 38;
inline constexpr double kGroupedFooterHeight = 30;
inline constexpr double kGroupedSectionGap = 35;
inline constexpr double kPlainHeaderHeight = 28;
inline constexpr double kAccessoryWidth = 20;
inline constexpr double kAccessoryMargin = 15;
inline constexpr double kEditingControlWidth = 38;

inline constexpr double kPopoverCorner = 13;
inline constexpr double kPopoverArrowLength = 13;
// Twice kPopoverArrowLength, so a symmetrical triangle with these measures has sides that slope at
// 45 degrees.
inline constexpr double kPopoverArrowBase = 26;
inline constexpr double kFormSheetWidth = 540;
inline constexpr double kFormSheetHeight = 620;
inline constexpr double kFormSheetCorner = 10;
inline constexpr double kDimmingAlpha = 0.4;
inline constexpr double kAlertWidth = 270;
inline constexpr double kAlertCorner = 13;
inline constexpr double kAlertButtonHeight = 44;

inline constexpr double kSwitchWidth = 51;
inline constexpr double kSwitchHeight = 31;
inline constexpr double kSliderTrackHeight = 2;
// With a track of 2 points through its middle, the thumb stands out by (28 - 2) / 2 = 13 points on
// either side.
inline constexpr double kSliderThumb = 28;
inline constexpr double kSegmentedHeight = 29;
inline constexpr double kSegmentedCorner = 4;
inline constexpr double kTextFieldHeight = 30;
inline constexpr double kTextFieldCorner = 5;
inline constexpr double kStepperWidth = 94;
inline constexpr double kStepperHeight = 29;
inline constexpr double kPickerHeight = 216;
// kPickerHeight has room for 216 / 32 = 6.75 rows of this height, so they cannot all show whole.
inline constexpr double kPickerRowHeight = 32;
inline constexpr double kSearchBarHeight = 44;
inline constexpr double kPageControlHeight = 37;

// --- motion (seconds) ---
inline constexpr double kPushDuration = 0.35;
// At 60 frames a second this is 18 frames.
inline constexpr double kModalDuration = 0.3;
inline constexpr double kRowAnimationDuration = 0.25;
inline constexpr double kPopoverFadeDuration = 0.2;

// --- type ---
inline gfx::Font bodyFont() { return gfx::Font::systemFont(17); }
inline gfx::Font subtitleFont() { return gfx::Font::systemFont(12); }
inline gfx::Font headerFont() { return gfx::Font::systemFont(13); }
inline gfx::Font plainHeaderFont() { return gfx::Font::boldSystemFont(15); }
inline gfx::Font titleFont() { return gfx::Font::boldSystemFont(17); }  // navigation title, alert title
inline gfx::Font smallFont() { return gfx::Font::systemFont(11); }
inline gfx::Font buttonFont() { return gfx::Font::systemFont(17); }
inline gfx::Font segmentFont() { return gfx::Font::systemFont(13); }
inline gfx::Font pickerFont() { return gfx::Font::systemFont(21); }

// --- colours ---
inline gfx::Color tint() { return gfx::Color::rgba(0, 0.48, 1); }
inline gfx::Color text() { return gfx::Color::black(); }
inline gfx::Color secondaryText() { return gfx::Color::rgba(0.56, 0.56, 0.58); }
inline gfx::Color separator() { return gfx::Color::rgba(0.78, 0.78, 0.80); }
inline gfx::Color groupedBackground() { return gfx::Color::rgba(0.94, 0.94, 0.96); }
inline gfx::Color plainBackground() { return gfx::Color::white(1); }
inline gfx::Color plainHeaderBackground() { return gfx::Color::rgba(0.97, 0.97, 0.97); }
inline gfx::Color selectedRow() { return gfx::Color::white(0.85); }
inline gfx::Color destructive() { return gfx::Color::rgba(1, 0.23, 0.19); }
inline gfx::Color insertGreen() { return gfx::Color::rgba(0.30, 0.85, 0.39); }
inline gfx::Color bar() { return gfx::Color::white(0.97); }
inline gfx::Color disabledText() { return gfx::Color::white(0.7); }
inline gfx::Color switchOn() { return gfx::Color::rgba(0.30, 0.85, 0.39); }
inline gfx::Color controlTrack() { return gfx::Color::rgba(0.71, 0.71, 0.71); }
inline gfx::Color controlBorder() { return gfx::Color::rgba(0.90, 0.90, 0.90); }
inline gfx::Color placeholderText() { return gfx::Color::rgba(0.78, 0.78, 0.80); }
// The components of tint at a quarter of full opacity, so what lies beneath shows through. A new
// tint needs the same change here.
inline gfx::Color textSelection() { return gfx::Color::rgba(0, 0.48, 1, 0.25); }

}  // namespace platform::ui::look
