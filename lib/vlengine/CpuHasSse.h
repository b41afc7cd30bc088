// Whether the processor runs the packed single-precision instructions of the particle update.
#pragma once

bool CpuHasSse();
