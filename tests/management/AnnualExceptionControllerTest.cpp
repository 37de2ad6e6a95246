// The annual exception editor: wheels open on the stored date, each turn changes the exception
// in place and tells the opener once; day and month are independent.
#include <gtest/gtest.h>

#include "management/kivAnnualExceptionController.h"
#include "scheduling/calendars/kivCalendarException.h"

namespace {
struct CountingExceptionDelegate : kivExceptionControllerDelegate {
    int calls = 0;
    void updateExeption(kivCalendarException&) override { ++calls; }
};
}  // namespace

TEST(AnnualExceptionController, WheelsOpenOnDateAndEditInPlace) {
    auto ex = std::make_shared<kivCalendarException>();
    ex->setType(kivCalendarException::kAnnual);
    ex->setDay(25);
    ex->setMonth(12);
    auto delegate = std::make_shared<CountingExceptionDelegate>();
    auto editor = kivAnnualExceptionController::initWithException(ex, delegate);
    editor->view();
    EXPECT_EQ(editor->exPicker()->selectedRow(0), 24);
    EXPECT_EQ(editor->exPicker()->selectedRow(1), 11);
    EXPECT_EQ(*editor->titleForRow(*editor->exPicker(), 11, 1), "December");
    EXPECT_EQ(*editor->titleForRow(*editor->exPicker(), 0, 0), " 1");

    // 31 February is accepted: the editor does not check the month's length.
    editor->didSelectRow(*editor->exPicker(), 1, 1);
    editor->didSelectRow(*editor->exPicker(), 30, 0);
    EXPECT_EQ(ex->month(), 2);
    EXPECT_EQ(ex->day(), 31);
    EXPECT_EQ(delegate->calls, 2);
}
