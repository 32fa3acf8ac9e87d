// The local date as the hiscores write it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/common/text.h"
#include "platform/dates/dates.h"

namespace {

TEST(Dates, CurrentDateIsDayEnglishMonthYear) {
  std::setlocale(LC_ALL, "fr_FR.UTF-8");  // month names must stay English
  const std::string date = ToUtf8(CurrentDate());
  // Eleven characters are two for the zero-padded day, a space, three for the month, a space and
  // four for the year.
  ASSERT_EQ(date.size(), 11u) << date;
  time_t now = time(nullptr);
  struct tm local;
  localtime_r(&now, &local);
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char expected[32];
  // tm_mon counts from zero, so it indexes the table directly; tm_year counts years since 1900.
  std::snprintf(expected, sizeof expected, "%02d %s %d", local.tm_mday, months[local.tm_mon],
                local.tm_year + 1900);
  EXPECT_EQ(date, expected);
  // The C locale is restored so later tests don't run under the French one.
  std::setlocale(LC_ALL, "C");
}

}  // namespace
