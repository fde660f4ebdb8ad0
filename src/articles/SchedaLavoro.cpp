#include "SchedaLavoro.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"

void CopiaInSchedaLavoro(db::Database *db, db::Table &articoli,
                         const std::function<void(db::Table &)> &completa)
{
    db::Table lavoro(db, QStringLiteral("ARTICOLO"));
    lavoro.open();
    // The work copy emptied and written in one save.
    db::SaveScope salva(*db, QStringLiteral("scheda articolo"));
    lavoro.emptyTable();
    lavoro.append();
    for (int i = 0; i < lavoro.fieldCount(); ++i) {
        const QString nome = lavoro.field(i).name();
        if (articoli.hasField(nome))
            CopiaValore(articoli.fieldByName(nome), lavoro.field(i));
    }
    if (completa)
        completa(lavoro);
    lavoro.post();
    salva.commit();
    lavoro.close();
    // A plain copy goes back over the article it was read from; a changed one is a new article.
    if (completa)
        DimenticaLetta(*db, QStringLiteral("ARTICOLO"));
    else
        RicordaLetta(articoli, QStringLiteral("ARTICOLO"));
}
