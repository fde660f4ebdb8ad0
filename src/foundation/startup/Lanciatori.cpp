/*
 * Gives each replaceable std::function entry a starting body, so a call made before another is
 * assigned returns quietly instead of throwing std::bad_function_call.
 */
#include "foundation/startup/Lanciatori.h"

// Until the table is filled every entry does nothing.
namespace Lanciatori {
std::function<void(bool, int, const QString &)> MostraAcconti = [](bool, int, const QString &) {};
// The callback passed last is dropped without being called, so nothing that waits for it happens
// yet.
std::function<void(bool, int, const QString &, std::function<void()>)> MostraRate =
    [](bool, int, const QString &, std::function<void()>) {};
std::function<void(int, int, bool, const QString &)> ApriIstogramma = [](int, int, bool, const QString &) {};
std::function<void(int, const QString &, std::function<void()>)> ApriStatistico =
    [](int, const QString &, std::function<void()>) {};
std::function<void(const QString &, const QString &, const QString &, const QString &, const QString &,
                   const QString &)>
    ApriAnteprimaFatturato = [](const QString &, const QString &, const QString &, const QString &,
                                const QString &, const QString &) {};
std::function<void()> ApriProvvigioni = [] {};
std::function<void()> ApriGrafico = [] {};
// Returns null and leaves the caller's std::function argument as it was.
std::function<QWidget *(QWidget *, db::Table &, int, std::function<bool()> &)> ApriOrdineConvertito =
    [](QWidget *, db::Table &, int, std::function<bool()> &) -> QWidget * { return nullptr; };
std::function<void(const std::vector<db::Table *> &)> ChiudiOrdineSu = [](const std::vector<db::Table *> &) {};
// Proposes 1 without reading the database.
std::function<int(db::Database &)> NumeroOrdineProposto = [](db::Database &) { return 1; };
// The function returned is itself empty: test it before calling, or the call throws
// std::bad_function_call.
std::function<std::function<void(const Pagina &)>()> DisegnoOrdine = [] {
    return std::function<void(const Pagina &)>();
};
} // namespace Lanciatori
