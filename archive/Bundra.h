#pragma once
// The archive component: cZip packs files into a zip archive, cUnzip lists and extracts one.
#include "archive/ArchiveError.h"
#include "archive/cUnzip.h"
#include "archive/cZip.h"
