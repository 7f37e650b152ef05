#include "platform/date_time.h"

#include <gtest/gtest.h>

namespace quillav {
namespace {

TEST(DateTime, EpochIsThirtiethDecember1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), 36526.0);
}

}  // namespace
}  // namespace quillav
