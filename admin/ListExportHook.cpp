/*
 * Holds one process-wide export callable in a function-local static, which stays empty until the
 * setter replaces it.
 */
#include "admin/ListExportHook.h"

namespace quendal {

namespace {

ListExportHook &installedHook()
{
    static ListExportHook hook;
    return hook;
}

} // namespace

void setListExportHook(ListExportHook hook) { installedHook() = std::move(hook); }

const ListExportHook &listExportHook() { return installedHook(); }

} // namespace quendal
