#include "salesarchives/members/Membri.h"

#include "salesarchives/browser/Browser.h"

ColonnaArchivio Colonna(const QString &campo, const QString &titolo, int unita, int pixel)
{
    ColonnaArchivio c;
    c.campo = campo;
    c.titolo = titolo;
    c.unita = unita;
    c.pixel = pixel;
    if (campo.startsWith(QLatin1String("DATA")))
        c.campione = QStringLiteral("00/00/0000");
    return c;
}

ColonnaArchivio ColonnaImporto(const QString &campo, const QString &titolo, int unita)
{
    ColonnaArchivio c = Colonna(campo, titolo, unita);
    c.importo = true;
    return c;
}

ColonnaArchivio ColonnaResto(const QString &campo, const QString &titolo)
{
    ColonnaArchivio c = Colonna(campo, titolo, 0);
    c.resto = true;
    c.campione = QStringLiteral("MMMMMMMMMMMM");
    return c;
}

ColonnaArchivio ColonnaNumero(const char *numero, int unita, int pixel)
{
    ColonnaArchivio c = Colonna(QStringLiteral("cNUMERO"), QStringLiteral("Numero"), unita, pixel);
    c.destra = true;
    c.campione = QStringLiteral("00000/AA");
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
