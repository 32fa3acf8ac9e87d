// What stands in for the system in a headless run: a script for the events PollSystem would take
// in, a record for the boxes Notify would show. The headless room sets both as it starts
// (headless/headless.cpp); until then neither is called.
#pragma once
#include "platform/common/text.h"

namespace system_stand_ins {

// PollSystem in headless runs, after the system's events are drained: the script's events due by
// `frame` (the frames shown so far) are fed to the input. Returns the hook it replaces.
using ScriptedInput = void (*)(int frame);
ScriptedInput SetScriptedInput(ScriptedInput input);
// Notify in headless runs: the box is recorded instead of shown. Returns the hook it replaces.
using BoxRecord = void (*)(const String& text, bool serious);
BoxRecord SetBoxRecord(BoxRecord record);

}  // namespace system_stand_ins
