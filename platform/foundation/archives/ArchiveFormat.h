#pragma once
// The names and number forms of the keyed-archive layout, shared by the archiver and the
// unarchiver.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/geometry/Geometry.h"

namespace platform::archive_format {

// Nesting of records and containers (a record, or an array, set or dictionary, is one level
// below the record or container that refers to it; the root is level 1). The unarchiver
// refuses deeper archives rather than risking the stack, so the archiver refuses to write
// them.
inline constexpr std::size_t kMaxRecordNesting = 512;

inline constexpr const char* kArchiverKey = "$archiver";
inline constexpr const char* kArchiverName = "NSKeyedArchiver";
inline constexpr const char* kVersionKey = "$version";
inline constexpr unsigned kVersion = 100000;
inline constexpr const char* kTopKey = "$top";
inline constexpr const char* kObjectsKey = "$objects";
inline constexpr const char* kRootKey = "root";
inline constexpr const char* kNull = "$null";
inline constexpr const char* kClassKey = "$class";
inline constexpr const char* kClassNameKey = "$classname";
inline constexpr const char* kClassesKey = "$classes";

inline constexpr const char* kObjectsField = "NS.objects";
inline constexpr const char* kKeysField = "NS.keys";
inline constexpr const char* kTimeField = "NS.time";
inline constexpr const char* kUUIDBytesField = "NS.uuidbytes";
inline constexpr const char* kStringField = "NS.string";
inline constexpr const char* kBytesField = "NS.bytes";

inline constexpr const char* kNSObject = "NSObject";
inline constexpr const char* kNSArray = "NSArray";
inline constexpr const char* kNSMutableArray = "NSMutableArray";
inline constexpr const char* kNSSet = "NSSet";
inline constexpr const char* kNSMutableSet = "NSMutableSet";
inline constexpr const char* kNSDictionary = "NSDictionary";
inline constexpr const char* kNSMutableDictionary = "NSMutableDictionary";
inline constexpr const char* kNSString = "NSString";
inline constexpr const char* kNSMutableString = "NSMutableString";
inline constexpr const char* kNSData = "NSData";
inline constexpr const char* kNSMutableData = "NSMutableData";
inline constexpr const char* kNSDate = "NSDate";
inline constexpr const char* kNSUUID = "NSUUID";

// NSDate counts from 2001-01-01 00:00:00 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

// "{{x, y}, {w, h}}" with the shortest digits that read back as the same doubles.
std::string formatRect(const Rect& rect);
// The reverse; nullopt when the text is not of that form.
std::optional<Rect> parseRect(std::string_view text);

}  // namespace platform::archive_format
