// The order of the installed log sinks, for sinks that pass lines on to the one installed before them.
#pragma once

#include "utils/LogSink.h"

// Takes the sink out of the installed sinks wherever it stands: a sink installed after it then passes its
// lines on to the one installed before it. Every sink that installs itself calls this as it ends, so sinks
// may end in any order. Nothing when the sink is not installed.
void RemoveLogSink(LogSink* sink);
// The sink installed just before this one (the standard-error default when it was installed first); null when
// the sink is not installed.
LogSink* LogSinkBefore(const LogSink* sink);
