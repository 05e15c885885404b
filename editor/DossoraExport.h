/*
 * Marks symbols as exported while the library itself is built, which requires DOSSORA_LIBRARY to
 * be defined there, and as imported for its users.
 */
#pragma once
#include <QtCore/qglobal.h>

#if defined(DOSSORA_LIBRARY)
#define DOSSORA_EXPORT Q_DECL_EXPORT
#else
#define DOSSORA_EXPORT Q_DECL_IMPORT
#endif
