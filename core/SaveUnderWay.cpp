/*
 * A guard searches its thread's stack of record addresses, pushes its record when absent, and pops
 * only its own push.
 */
#include "core/SaveUnderWay.h"

#include <algorithm>

std::vector<const void*>& SaveUnderWay::underWay() {
    thread_local std::vector<const void*> records;
    return records;
}

SaveUnderWay::SaveUnderWay(const void* record) {
    auto& records = underWay();
    // A second guard on the same record gets false here.
    entered_ = std::find(records.begin(), records.end(), record) == records.end();
    if (entered_) records.push_back(record);
}

SaveUnderWay::~SaveUnderWay() {
    // Guards live on the stack: the innermost ends first.
    if (entered_) underWay().pop_back();
}
