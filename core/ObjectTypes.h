#pragma once
// The table of object types: for each type code its description key, its link class, whether
// an object of it may drill down, and the class that makes and decodes it.
//
// Core holds the table with its own rows (the plain object, the diagram, and the codes that are
// a palette heading or picker entry only), in core/kivObject_types.cpp. Each typed class above core brings its own rows and
// its archive name (its `registerType`), all called from one list at the model's top
// (registerModelParts, execution/ModelParts.cpp) at the start of every program.
//
// Invariants:
// - A code has one row; a row added again for its code replaces the earlier one, so
//   registering twice changes nothing.
// - The codes with a class are exactly ObjectTypesWithClass (core/Vocabulary.h): the
//   registration ends with requireEveryClass, which stops the program, in every build, when a
//   class is missing or serves a code not in that list.
// - The table is filled before the store opens and before any other thread runs; after that
//   it is only read.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/Vocabulary.h"
#include "platform/foundation/archives/Coding.h"
#include "platform/foundation/runtime/RecordArena.h"

class kivObject;

namespace objecttypes {

// What a type code says, apart from its class.
struct Row {
    int32_t code;
    const char* descriptionKey;
    LinkClass linkClass;
    bool canDrillDown;
};

struct Entry {
    Row row;
    // The class of the code; both empty for a palette heading or picker entry only.
    std::shared_ptr<kivObject> (*make)(platform::RecordArena*);
    bool (*isOf)(const kivObject&);  // whether a record is of exactly that class
};

// The row of a code, or nullptr for a code not in the table.
const Entry* find(int32_t code);
// Every row, in the order added.
const std::vector<Entry>& all();

// What breaks the second invariant in `rows`, one line a code: each code of
// ObjectTypesWithClass without a class, in the list's order, then each code of `rows` with a
// class that the list lacks. Empty when nothing does.
std::vector<std::string> classProblems(const std::vector<Entry>& rows);
// Stops the program with classProblems' lines when there are any (a class left out of
// registerModelParts would lose every object of its type without a word: each stored row
// reported as of an unknown type and left out of its diagram, each copy and import of one
// passed over). registerModelParts calls it on the whole table.
void requireEveryClass(const std::vector<Entry>& rows);

// Adds (or replaces) the rows of one class.
void add(std::initializer_list<Row> rows, std::shared_ptr<kivObject> (*make)(platform::RecordArena*),
         bool (*isOf)(const kivObject&));

template <class T>
std::shared_ptr<kivObject> makeOf(platform::RecordArena* arena) {
    return platform::makeSharedIn<T>(arena);
}

// (Record is a parameter so that this header needs kivObject declared only.)
template <class T, class Record = kivObject>
bool isExactly(const Record& record) {
    return typeid(record) == typeid(T);
}

// The rows of class T, and T in the archive under `archiveName` (a record of kivObject).
template <class T>
void addClass(const char* archiveName, std::initializer_list<Row> rows) {
    add(rows, makeOf<T>, isExactly<T>);
    platform::CodingRegistry::registerClass(archiveName, {"kivObject", "NSObject"},
                                            [] { return std::make_shared<T>(); });
}

}  // namespace objecttypes
