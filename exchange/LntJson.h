#pragma once
// The JSON forms of the exchange file's records, kept out of the model headers: only the
// exchange folder's readers and writers include this (nlohmann-json is costly to compile).
//
// Reading is lenient and type-checked: a key whose value has another JSON type than the form
// gives is ignored and the field keeps what the record's creation gave it. Numbers accept
// booleans as 0 and 1; every number is bounded before it is converted, so no value of the
// file can overflow a conversion.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Vocabulary.h"
#include "platform/foundation/geometry/Geometry.h"

class kivLntArchiver;
class kivObject;
class kivDiagramm;
class kivLink;
class kivTiming;
class kivWorkResource;
class kivAssignment;
class kivMaterialResource;
class kivMaterialUsage;
class kivLocation;
class kivAllocation;
class kivCalendar;
class kivCalendarDay;
class kivCalendarException;

namespace lntjson {

using Json = nlohmann::json;

// ---- lenient reading ----
// The member of an object, or nullptr (also when `obj` is no object).
const Json* member(const Json& obj, const char* key);
// The number of a value (a boolean counts as 0 or 1); nothing for other types.
std::optional<double> number(const Json* v);
inline std::optional<double> number(const Json& obj, const char* key) { return number(member(obj, key)); }
// Bounded conversions of a number read from the file.
int64_t toInt64(double v);
float toFloat(double v);
const std::string* text(const Json& obj, const char* key);
// A text that is not empty.
const std::string* nonEmptyText(const Json& obj, const char* key);
const Json* array(const Json& obj, const char* key);
const Json* object(const Json& obj, const char* key);
OptDate date(const Json& obj, const char* key);

// ---- writing ----
// A number, written as an integer when it is integral.
Json num(double v);
Json dateText(const OptDate& d);

// ---- shared value encodings ----
// [x − 12, y − 12, width, height]; a width or height of exactly 0 as null.
Json rectArray(const platform::Rect& r);
// Exactly four elements give (x + 12, y + 12, width, height) at single precision; non-numbers
// count as 0; anything else is the zero rectangle.
platform::Rect arrayRect(const Json& v);
// [red × 255, green × 255, blue × 255, alpha]; written only when alpha is not 0.
Json colorArray(double red, double green, double blue, double alpha);
// Takes the first up to four numbers; the others leave their component as it was.
void readColor(const Json& v, double& red, double& green, double& blue, double& alpha);

// ---- objects, timings and the object subclasses ----
Json jsonCollection(kivObject& obj, kivLntArchiver& archiver);
void setupFromJsonCollection(kivObject& obj, const Json& j, kivLntArchiver& archiver);
std::shared_ptr<kivObject> objectFromJsonCollection(const Json& j, kivLntArchiver& archiver);
Json jsonCollection(const kivTiming& timing);
std::shared_ptr<kivTiming> initWithJsonCollection(const Json& j, const std::shared_ptr<kivObject>& obj);

// ---- diagrams and links ----
Json jsonCollection(kivDiagramm& diagram, kivLntArchiver& archiver);
// The same without its lists: "objects" (and "links", when the diagram has links) hold null.
Json diagramMembers(kivDiagramm& diagram, kivLntArchiver& archiver);
// The elements of the diagram's "objects" list (`objects`) or its "links" list, in their order,
// each made only as it is handed to `each`.
void forEachListed(kivDiagramm& diagram, bool objects, kivLntArchiver& archiver, const std::function<void(const Json&)>& each);
// The records of a diagram's "objects" and "links", read one element at a time as the text is
// parsed (the diagram's own members may follow them): nothing for a list the diagram lacks.
struct DiagramRecords {
    std::optional<std::vector<std::shared_ptr<kivObject>>> objects;
    std::optional<std::vector<std::shared_ptr<kivLink>>> links;
};
// One element of the object list (`isObject`) or the link list, into `records`; an element
// that is no object is left out.
void readListElement(const Json& e, kivLntArchiver& archiver, DiagramRecords& records, bool isObject);
// The diagram from its own members `j` and its records, which it takes in the lists' order.
void setupFromJsonCollection(kivDiagramm& diagram, const Json& j, DiagramRecords& records, kivLntArchiver& archiver);
Json jsonCollection(const kivLink& link, const OptString& diagramGUID);
std::shared_ptr<kivLink> linkWithJsonCollection(const Json& j);

// ---- registries, object links and calendars ----
Json jsonCollection(kivWorkResource& r, kivLntArchiver& archiver);
std::shared_ptr<kivWorkResource> workResourceWithJsonCollection(const Json& j, kivLntArchiver& archiver);
std::optional<Json> jsonCollection(kivAssignment& a);
std::shared_ptr<kivAssignment> assignmentWithJsonCollection(const Json& j, kivLntArchiver& archiver);
Json jsonCollection(kivMaterialResource& r, kivLntArchiver& archiver);
std::shared_ptr<kivMaterialResource> materialResourceWithJsonCollection(const Json& j, kivLntArchiver& archiver);
std::optional<Json> jsonCollection(kivMaterialUsage& u);
std::shared_ptr<kivMaterialUsage> materialUsageWithJsonCollection(const Json& j, kivLntArchiver& archiver);
Json jsonCollection(kivLocation& l, kivLntArchiver& archiver);
std::shared_ptr<kivLocation> locationWithJsonCollection(const Json& j, kivLntArchiver& archiver);
Json jsonCollection(kivAllocation& a);
std::shared_ptr<kivAllocation> allocationWithJsonCollection(const Json& j, kivLntArchiver& archiver);
// Roles list: the codes of the mask's bits; nothing for mask 0.
std::optional<Json> jsonRolesList(uint64_t mask);
uint64_t jsonRolesFromList(const Json* v);
Json jsonCollection(const kivCalendar& c);
std::shared_ptr<kivCalendar> calendarWithJsonCollection(const Json& j);
Json jsonCollection(const kivCalendarDay& d);
std::shared_ptr<kivCalendarDay> calendarDayWithJsonCollection(const Json& j);
// Nothing for an exception of a type outside 1-3.
std::optional<Json> jsonCollection(const kivCalendarException& e);
std::shared_ptr<kivCalendarException> calendarExceptionWithJsonCollection(const Json& j);
// "%li:%02li" of seconds of the day, and back.
std::string timeOfDayText(int64_t seconds);
int64_t secondsFromTimeOfDayText(const std::string& text);

}  // namespace lntjson
