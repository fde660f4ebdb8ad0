#pragma once

// The screens of higher folders that a screen opens: a card's or an archive's statistics, the
// payments and down payments, the supplier order a conversion fills or a preview draws. The
// program's top fills the table at start-up, as the editors fill their registry; an entry not filled
// does nothing (that screen is absent).

#include <QString>

#include <functional>
#include <vector>

class QImage;
class QWidget;
namespace db {
class Database;
class Table;
} // namespace db

namespace Lanciatori {

// Down payments and instalments of a customer (true) or supplier; code 0 for every one.
extern std::function<void(bool IsCliente, int Codice, const QString &nome)> MostraAcconti;
extern std::function<void(bool IsCliente, int Codice, const QString &nome, std::function<void()> chiusura)>
    MostraRate;

// The statistics: the turnover chart, the sales of a customer (code 0: of every article), the
// preview of a customer's turnover, the agents' commissions, the articles' sales chart.
extern std::function<void(int modo, int codice, bool isCliente, const QString &titolo)> ApriIstogramma;
extern std::function<void(int codice, const QString &nome, std::function<void()> chiamante)> ApriStatistico;
extern std::function<void(const QString &codice, const QString &nome, const QString &dei, const QString &def,
                          const QString &ragione, const QString &ragion2)>
    ApriAnteprimaFatturato;
extern std::function<void()> ApriProvvigioni;
extern std::function<void()> ApriGrafico;

// The supplier order editor. A conversion opens a new order on `testata` in `pannello` with its
// exit disabled: the editor, or null when it did not open, and in `aperto` whether it still is.
extern std::function<QWidget *(QWidget *pannello, db::Table &testata, int numReg, std::function<bool()> &aperto)>
    ApriOrdineConvertito;
// Closes the order editor when it stands on one of the tables (before they go).
extern std::function<void(const std::vector<db::Table *> &tabelle)> ChiudiOrdineSu;
// The number a new supplier order proposes.
extern std::function<int(db::Database &db)> NumeroOrdineProposto;

// The pages of the supplier order open in its editor, each handed to `pagina` (the last with
// true); empty when no order is open.
using Pagina = std::function<void(const QImage &pagina, bool ultima)>;
extern std::function<std::function<void(const Pagina &pagina)>()> DisegnoOrdine;

} // namespace Lanciatori
