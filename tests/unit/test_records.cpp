// The records' own rules: how long the splash screen waits for the demo, and
// the dates on the rows.
#include <gtest/gtest.h>

#include "records/records_view.h"
#include "records/records_watch.h"

TEST(Records, DemoWaitAndDates) {
    const struct {
        const char* seconds;
        unsigned ms;
    } waits[] = {{nullptr, 60000}, {"", 60000}, {"2", 2000}, {"3600", 3600000}, {"3601", 60000},
                 {"0", 60000},     {"-5", 60000}, {"1.5", 60000}, {"99999999999", 60000}, {"12a", 60000}};
    for (const auto& w : waits) EXPECT_EQ(DemoWaitMs(w.seconds), w.ms) << (w.seconds ? w.seconds : "unset");

    EXPECT_EQ(RecordsDate("2026-12-14T13:57:50Z"), "2026-12-14");
    for (const char* bad : {"", "2026-12-1", "2026/12/14T", "20x6-12-14", "\x1b[2J-12-14"})
        EXPECT_EQ(RecordsDate(bad), "") << bad;
}
