// The calendar: the local date, as the hiscores write it beside a score.
#pragma once
#include "platform/common/text.h"

// The local date as "%d %b %Y" with English month names ("07 Mar 2026"), whatever the user's
// locale; "" when the system cannot tell it.
String CurrentDate();
