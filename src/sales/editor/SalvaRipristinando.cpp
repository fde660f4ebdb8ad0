/*
 * Copies the open header before running the save and, on any exception, tries to put that copy
 * back before letting the error go on.
 */
#include "sales/editor/SalvaRipristinando.h"

#include "sales/editor/TestataAperta.h"
#include "db/Table.h"

int SalvaRipristinando(db::Table &testata, const std::function<int()> &salva)
{
    TestataAperta buffer(testata);
    try {
        return salva();
    } catch (const db::DbError &e) {
        const QString nonRipristinata = buffer.ripristina();
        if (!nonRipristinata.isEmpty())
            throw db::DbError(e.message() + QLatin1Char('\n') + nonRipristinata);
        throw;
    } catch (...) {
        buffer.ripristina();
        throw;
    }
}
