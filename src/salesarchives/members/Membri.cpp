/*
 * Holds the building blocks the sales archives are described with, and creates their browsers at
 * start-up. The helpers fill parts of a MembroArchivio or return column descriptions whose text
 * callbacks run later against the row of the table they are given. CursoreFatturaDifferita
 * prepares the second cursor for a deferred invoice and ties its saves to a refresh of the grid.
 * CreaArchiviVendita turns each description into a hidden browser and stores it in its global
 * pointer.
 */
#include "salesarchives/members/Membri.h"

#include "foundation/shared/Routines.h"
#include "platform/Dialogs.h"
#include "salesarchives/browser/Browser.h"

#include <QTimer>

ColonnaArchivio Colonna(const QString &campo, const QString &titolo)
{
    ColonnaArchivio c;
    c.campo = campo;
    c.titolo = titolo;
    // The field name decides: DATAFAT, DATAT and DATA get the date sample, while NUMFAT gets none.
    // A date field named otherwise would need its sample set by the caller.
    if (campo.startsWith(QLatin1String("DATA")))
        c.campione = QStringLiteral("00/00/0000");
    return c;
}

ColonnaArchivio ColonnaImporto(const QString &campo, const QString &titolo)
{
    ColonnaArchivio c = Colonna(campo, titolo);
    c.importo = true;
    return c;
}

ColonnaArchivio ColonnaResto(const QString &campo, const QString &titolo)
{
    ColonnaArchivio c = Colonna(campo, titolo);
    c.resto = true;
    c.campione = QStringLiteral("MMMMMMMMMMMM");
    return c;
}

ColonnaArchivio ColonnaNumero(const char *numero)
{
    ColonnaArchivio c = Colonna(QStringLiteral("cNUMERO"), QStringLiteral("Numero"));
    c.destra = true;
    // The callback keeps the bare pointer, not a copy of the text, so `numero` must outlive the
    // column; a string literal does.
    c.testo = [numero](db::Table &t) { return NumeroConSuffisso(t, numero); };
    return c;
}

ColonnaArchivio ColonnaNumeroIntero()
{
    ColonnaArchivio c = Colonna(QStringLiteral("NUMERO"), QStringLiteral("Numero"));
    c.destra = true;
    c.testo = [](db::Table &t) { return TestoNumero(t.fieldByName("NUMERO").asFloat()); };
    return c;
}

ColonnaArchivio ColonnaUtile()
{
    ColonnaArchivio c = ColonnaImporto(QStringLiteral("UTILE"), QStringLiteral("Utile"));
    c.utile = true;
    return c;
}

// Besides returning the column, this changes `m`: it sets the filter and two captions. Calling it
// merely for the column would still switch those on.
ColonnaArchivio NonEvasi(MembroArchivio &m, const QString &nome)
{
    m.filtro.nonEvasi = QStringLiteral("PAGATO");
    m.testoNonFatturate = QStringLiteral("Solo non evasi");
    m.testoNuovo = QStringLiteral("Nuovo");
    ColonnaArchivio evaso = Colonna(nome, QStringLiteral("Evaso"));
    evaso.testo = [](db::Table &t) {
        return t.fieldByName("PAGATO").asBoolean() ? QStringLiteral("Si") : QString();
    };
    return evaso;
}

void Documenti(MembroArchivio &m, std::function<void(TFArchivioBrowser &, bool nuovo)> apri,
               std::function<void(TFArchivioBrowser &)> rilascia, const QString &oggetto, const QStringList &righe)
{
    m.apriEditor = std::move(apri);
    m.rilascia = std::move(rilascia);
    m.elimina.oggetto = oggetto;
    m.elimina.righe = righe;
}

void DocumentiDiTrasporto(MembroArchivio &m, const QString &titolo, std::function<void(TFArchivioBrowser &)> fattura)
{
    m.elimina.rifiutaSeFatturata = true;
    m.titoloElenco = titolo;
    m.colonnaElenco = QStringLiteral("N° Fattura");
    m.campoElenco = QStringLiteral("NUMDOC");
    // The whole button list is replaced, so a member's further buttons have to be added after this
    // call.
    m.pulsanti = {{"BF", QStringLiteral("Fattura"), QStringLiteral("Fattura Differita"), std::move(fattura)}};
}

std::vector<ColonnaArchivio> ConImporti(std::vector<ColonnaArchivio> prima)
{
    prima.push_back(ColonnaImporto(QStringLiteral("IMPONIBILE"), QStringLiteral("Imponibile")));
    prima.push_back(ColonnaImporto(QStringLiteral("IMPOSTA"), QStringLiteral("IVA")));
    prima.push_back(ColonnaImporto(QStringLiteral("TOTALE"), QStringLiteral("Totale")));
    return prima;
}

MembroArchivio NuovoMembro(const QString &nomeForm, const QString &titolo, const QString &intestazione,
                           const QString &tabella, const QString &tagIniziale)
{
    MembroArchivio m;
    nomina(m, nomeForm, titolo, intestazione);
    m.tabella = tabella;
    m.tagIniziale = tagIniziale;
    return m;
}

void nomina(MembroArchivio &m, const QString &nomeForm, const QString &titolo, const QString &intestazione)
{
    m.nomeForm = nomeForm;
    m.titolo = titolo;
    // The heading is a function so that a member can compute it on demand; here it wraps a fixed
    // text, copied into the lambda.
    m.intestazione = [intestazione] { return intestazione; };
}

std::vector<VoceOrdine> OrdiniDocumento(const QString &controparte, const QString &numero, const QString &tagNumero,
                                        const QString &data, const QString &tagData)
{
    // The counterpart's tag is derived from its caption: "Cliente" orders by "CLIENTE". A caption
    // that differs from its tag beyond letter case cannot go through here.
    return {{controparte, controparte.toUpper()}, {numero, tagNumero}, {data, tagData}};
}

bool CursoreFatturaDifferita(TFArchivioBrowser &a, const QString &tabella, const QString &indice)
{
    try {
        a.TVendita.close();
        // With an empty name the cursor reopens on the table and index it already had. The close
        // above comes first because the table is changed on a closed cursor.
        if (!tabella.isEmpty()) {
            a.TVendita.setTableName(tabella);
            a.TVendita.setIndexName(indice);
        }
        a.TVendita.open();
    } catch (const db::DbError &e) {
        plat::dialogs().error(e.message());
        return false;
    }
    // The zero timer delays the refresh until control is back in the event loop, so the grid is
    // not reloaded from inside the post. Passing the browser as context drops the call if it is
    // destroyed first. Posts made while Caricamento is set ask for no refresh.
    a.TVendita.afterPost = [&a](db::Table &) {
        if (!a.Caricamento)
            QTimer::singleShot(0, &a, [&a] { a.aggiorna(); });
    };
    // Clears a handler left from an earlier use of this shared cursor.
    a.TVendita.afterCancel = nullptr;
    return true;
}

void CreaArchiviVendita(QWidget *pm)
{
    const struct {
        TFArchivioBrowser **istanza;
        MembroArchivio (*membro)();
    } archivi[] = {{&FArcAcqVnd, MembroFatture},
                   {&FNoteAccredito, MembroNote},
                   {&FBolle, MembroBolle},
                   {&FArcBanco, MembroBanco},
                   {&FRicevute, MembroRicevute},
                   {&FArcPrev, MembroPreventivi},
                   {&FArcOrdCl, MembroOrdiniClienti}};
    // The work panel is given as parent, and each global keeps a plain pointer to the browser made
    // for it.
    for (const auto &a : archivi) {
        *a.istanza = new TFArchivioBrowser(a.membro(), pm);
        (*a.istanza)->hide(); // shown in the work panel by the archives menu
    }
}
