#include "salesarchives/members/Membri.h"

#include "salesarchives/browser/Browser.h"

ColonnaArchivio Colonna(const QString &campo, const QString &titolo)
{
    ColonnaArchivio c;
    c.campo = campo;
    c.titolo = titolo;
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
    c.testo = [numero](db::Table &t) { return NumeroConSuffisso(t, numero); };
    return c;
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
    for (const auto &a : archivi) {
        *a.istanza = new TFArchivioBrowser(a.membro(), pm);
        (*a.istanza)->hide(); // shown in the work panel by the archives menu
    }
}
