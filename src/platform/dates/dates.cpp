// The local date, read from the system's clock and time zone.
#include "platform/dates/dates.h"

#include <time.h>

#include <cstdio>

String CurrentDate() {
  // The month's names are English whatever the locale: the hiscores keep the date as text.
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return String();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d %s %04d", local.tm_mday, kMonths[local.tm_mon % 12],
                local.tm_year + 1900);
  return FromPath(buf);
}
