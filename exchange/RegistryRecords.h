#pragma once
// What the two file forms (the exchange file and the diagram archive) share about registry
// records: the records a tree takes along, and how a record read from a file joins the local
// registry.
#include <algorithm>
#include <memory>

#include "core/kivObject.h"
#include "core/kivWorkResource.h"

namespace registryrecords {

// Adds the calendar of every work resource that has one to `calendars` (made, capacity 10,
// when there was none), so that a resource's calendar travels even when no object uses it.
inline void addResourceCalendars(RecordSet<kivCalendar>& calendars, const RecordSet<kivWorkResource>& resources) {
    if (!resources) return;
    for (const auto& r : *resources) {
        auto c = r->calendar();
        if (!c) continue;
        if (!calendars) {
            calendars.emplace();
            calendars->reserve(10);
        }
        if (std::find(calendars->begin(), calendars->end(), c) == calendars->end()) calendars->push_back(c);
    }
}

// A registry record read from a file: the equal local one takes its fields when the read one is
// newer (and is saved); else the read one is added as a new record (a new row and identifier),
// keeping the file's timestamp. Answers the local record that stands for the read one.
template <class Record>
std::shared_ptr<Record> mergeRecord(const std::shared_ptr<Record>& read, std::shared_ptr<Record> existing,
                                    void (*add)(const std::shared_ptr<Record>&)) {
    if (existing) {
        existing->updateFrom(*read);
        if (existing->isNeedSave()) existing->save();
        return existing;
    }
    const OptDate stamp = read->timestamp();
    read->setKivID(0);
    read->setIsNeedSave(true);
    read->setTimestamp(stamp);
    add(read);
    return read;
}

}  // namespace registryrecords
