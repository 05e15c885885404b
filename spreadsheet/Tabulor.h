#pragma once
// The spreadsheet component: mClass fills a workbook (a template's copy or a new one) and
// hands the result to the desktop as a new file.
#include "spreadsheet/TabulorError.h"
#include "spreadsheet/mClass.h"
