#pragma once
// A byte count as the update window and the web downloader show it.
#include "core/YString.h"

#include <cstdint>

// Below 10240 in bytes ("10239 B"), then in whole kB below 10 MiB, MB below 10 GiB, else GB;
// divisions truncate toward zero.
YString YFormatByteSize(int64_t bytes);
