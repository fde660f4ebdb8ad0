/*
 * Holds the service hooks, empty until set, and the import counters, initially zero.
 */
#include "foundation/startup/Services.h"

namespace Services {
std::function<void(const QString &)> BackupArchivi;
std::function<bool(const QString &)> ImportOrdini;
std::function<bool(const QString &)> ImportCarichi;
} // namespace Services

int NumArrivati = 0;
int NumAggiunti = 0;
