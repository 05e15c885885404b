/*
 * Exports marked symbols when TABULOR_LIBRARY is defined, otherwise imports them.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(TABULOR_LIBRARY)
#define TABULOR_EXPORT Q_DECL_EXPORT
#else
#define TABULOR_EXPORT Q_DECL_IMPORT
#endif
