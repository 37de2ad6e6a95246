#include "core/StoredReports.h"

#include "core/RegisteredAnswer.h"
#include "platform/foundation/runtime/Reset.h"

namespace {

// No list: the remembered number is held as read.
class NoReports final : public StoredReports {
public:
    NoReports() {
        // The hook keeps this pointer, so the object must stay in place: the one instance is
        // static.
        platform::registerReset("StoredReports.heldNumber", [this] { number_ = kNoReport; });
    }
    void save() override {}
    void addStandardMaterialReport() override {}
    int64_t lastReportNumber() override { return number_; }
    void setLastReportNumber(int64_t number) override { number_ = number; }

private:
    int64_t number_ = kNoReport;
};

}  // namespace

StoredReports& storedReports() {
    // Built on the first call, even with an answer registered.
    static NoReports none;
    return RegisteredAnswer<StoredReports>::orStandIn(none);
}

void registerStoredReports(StoredReports* reports) { RegisteredAnswer<StoredReports>::set(reports); }
