// A run's course as text: what the check writes reads back the same, and
// anything else reads as no course at all; looking a time up finds the point
// in force from any cursor.
#include <gtest/gtest.h>

#include "saves/course.h"

namespace {

// Each point is time in ms, x, y, total and level, with times that never go back. The total drops
// from 400 to 380 at the end, so a falling total must read back too.
sCourse Sample() {
    sCourse c;
    c.points = {{0, 512, 384, 0, 1}, {16, 512.5f, 380.25f, 0, 1}, {1016, 600, 300, 120, 1}, {2016, 610, 290, 400, 2},
                {3000, 620, 280, 380, 2}};
    return c;
}

}  // namespace

TEST(Course, ReadsBackWhatItWritesAndNothingElse) {
    const sCourse c = Sample();
    const std::string text = WriteCourse(c);
    sCourse back;
    ASSERT_TRUE(ReadCourse(text, back));
    ASSERT_EQ(back.points.size(), c.points.size());
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_EQ(back.points[i].ms, c.points[i].ms);
        EXPECT_FLOAT_EQ(back.points[i].x, c.points[i].x);
        EXPECT_FLOAT_EQ(back.points[i].y, c.points[i].y);
        EXPECT_EQ(back.points[i].total, c.points[i].total);
        EXPECT_EQ(back.points[i].level, c.points[i].level);
    }
    // The heading alone is a valid course without points. back still holds five from above, so the
    // reader has to empty it.
    EXPECT_TRUE(ReadCourse("course 1\n", back));
    EXPECT_TRUE(back.points.empty());

    const char* const bad[] = {
        "",
        "course 2\n0 0 0 0 1\n",
        "course 1\n0 0 0 0 1",             // no line end
        "course 1\n10 0 0 0 1\n5 0 0 0 1\n",  // time going back
        "course 1\n0 0 0 0 0\n",           // level 0
        "course 1\n-1 0 0 0 1\n",
        "course 1\n0 0 0 99999999999999 1\n",
        "course 1\n0  0 0 0 1\n",
        "course 1\n0 0 0 0 1 \n",
        "course 1\n0 0 0 0 1\r\n",
        "course 1\n0 x 0 0 1\n",
        "course 1\n0 0 0 0 1\n\n",
    };
    for (const char* text : bad) {
        // Starts filled, so that an empty course afterwards proves the refusal cleared it.
        sCourse course = Sample();
        EXPECT_FALSE(ReadCourse(text, course)) << text;
        EXPECT_TRUE(course.points.empty()) << text;
    }
}

TEST(Course, ATimeFindsThePointInForceFromAnyCursor) {
    const sCourse c = Sample();
    // A point holds until the next one's time: 15 still gives point 0, 16 gives point 1.
    const struct {
        long long ms;
        int index;
    } cases[] = {{-5, 0}, {0, 0}, {15, 0}, {16, 1}, {1015, 1}, {1016, 2}, {2500, 3}, {3000, 4}, {999999, 4}};
    // Cursor 3 must move back for early times; 99 lies past all five points.
    for (std::size_t start : {std::size_t(0), std::size_t(3), std::size_t(99)}) {
        for (const auto& k : cases) {
            std::size_t cursor = start;
            EXPECT_EQ(CourseAt(c, k.ms, cursor), &c.points[static_cast<std::size_t>(k.index)]) << k.ms;
        }
    }
    std::size_t cursor = 0;
    EXPECT_EQ(CourseAt(sCourse(), 10, cursor), nullptr);

    std::vector<int> totals;
    CourseSeconds(c, 5, totals);
    // Entry i is the total in force at i * 1000 ms: 2000 falls under the point at 1016, giving
    // 120. The 400 of 2016 is gone by 3000 and never shows.
    EXPECT_EQ(totals, (std::vector<int>{0, 0, 120, 380, 380}));
    std::vector<std::int32_t> levels;
    CourseLevelTimes(c, levels);
    // The starting level gets no time.
    EXPECT_EQ(levels, std::vector<std::int32_t>{2016});
}
