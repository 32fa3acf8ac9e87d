# Writes the menu entry for a launcher: `cmake -DLAUNCHER=PATH -DENTRY_IN=FILE -DENTRY=FILE -P
# write_desktop_entry.cmake` (the install includes it with the same variables set).
#
# The launcher's path goes into two keys of the entry, each by the desktop entry rules, so that
# any install prefix starts the game:
#   TryExec  a string: a backslash is written "\\".
#   Exec     one quoted argument: inside the quotes '"', '`', '$' and '\' take a backslash,
#            and then, being a string as well, every backslash of the result is doubled once
#            more.
# A line break or a tab cannot be written in a menu entry's argument, and a '%' can only be
# written "%%", which the rules allow but GLib's launcher refuses to load (the menu would show an
# entry that starts nothing): such a prefix is refused.
if(LAUNCHER MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The menu entry cannot name the launcher \"${LAUNCHER}\": a path with a "
                      "line break or a tab cannot be written in a desktop entry. Install to a "
                      "prefix without one.")
endif()
if(LAUNCHER MATCHES "%")
  message(FATAL_ERROR "The menu entry cannot name the launcher \"${LAUNCHER}\": a path with a "
                      "'%' cannot be written in a desktop entry that desktops can start. Install "
                      "to a prefix without one.")
endif()

set(argument "${LAUNCHER}")
string(REPLACE "\\" "\\\\" argument "${argument}")
string(REPLACE "\"" "\\\"" argument "${argument}")
string(REPLACE "`" "\\`" argument "${argument}")
string(REPLACE "$" "\\$" argument "${argument}")
string(REPLACE "\\" "\\\\" argument "${argument}")
set(MIRETHORN_EXEC "\"${argument}\"")
string(REPLACE "\\" "\\\\" MIRETHORN_TRY_EXEC "${LAUNCHER}")

file(READ "${ENTRY_IN}" entry)
# The notes at the top are for the source file only.
string(REGEX REPLACE "^(#[^\n]*\n)+" "" entry "${entry}")
string(CONFIGURE "${entry}" entry @ONLY)
file(WRITE "${ENTRY}" "${entry}")
