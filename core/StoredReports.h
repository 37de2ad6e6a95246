#pragma once
// What the model asks of the list of report descriptions kept in the store: to save it with
// every save, to add the standard material report when an older store is upgraded, and the
// number of the report shown last, which the settings row keeps. The model declares it and an
// upper layer answers (registerModelServices at launch); until one does, there is no list to
// save or extend and the number is only held, so it is written back as it was read.
#include <cstdint>
#include <limits>

class StoredReports {
public:
    // The number of no report.
    static constexpr int64_t kNoReport = std::numeric_limits<int64_t>::max();

    virtual ~StoredReports() = default;

    virtual void save() = 0;
    virtual void addStandardMaterialReport() = 0;
    virtual int64_t lastReportNumber() = 0;
    virtual void setLastReportNumber(int64_t number) = 0;
};

// The registered answer, or one that keeps no list.
StoredReports& storedReports();
// Registers the answer (nothing: none), for the life of the process. Test resets keep it: it
// is wiring, not state.
void registerStoredReports(StoredReports* reports);
