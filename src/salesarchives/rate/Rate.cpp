#include "salesarchives/rate/Rate.h"

#include "db/Reader.h"
#include "db/Table.h"
#include "foundation/printing/Stampa.h"
#include "foundation/shared/Routines.h"
#include "platform/Canvas.h"
#include "platform/FittedColumn.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cstdio>

namespace {

const char *colonna(const char *base, int k)
{
    static thread_local QByteArray nome;
    nome = QByteArray(base) + QByteArray::number(k);
    return nome.constData();
}

QString numeroDocumento(db::Table &t, bool IsCliente)
{
    if (IsCliente)
        return TestoNumero(t.fieldByName("NUMFAT").asFloat()) + t.fieldByName("SUFFISSO").asString();
    return t.fieldByName("NUMERO").asString();
}

} // namespace

namespace {

// The list's sort key of a due date: "yyyymmdd", or "10000000" when there is no valid date.
QString chiaveScadenza(const QDate &d)
{
    if (!d.isValid() || d.year() < 1 || d.year() > 9999)
        return QStringLiteral("10000000");
    char testo[9];
    std::snprintf(testo, sizeof testo, "%04d%02d%02d", d.year(), d.month(), d.day());
    return QString::fromLatin1(testo, 8);
}

} // namespace

namespace {

// The list last made: from which documents' table as it stood, and TABLE3 as it was left.
struct ListaFatta {
    bool IsCliente = true;
    db::Reader::Stamp documenti, rate;
    QStringList errori;
};
std::optional<ListaFatta> s_fatta;

} // namespace

QStringList BuildRate(db::Database &db, bool IsCliente)
{
    QStringList errori;
    db::Table rate(&db, QStringLiteral("TABLE3"));
    rate.open();
    {
        // Neither the documents nor TABLE3 changed since the list was made from them (each looked
        // at as a read does): the list stands. The documents count as read for the screen still.
        db::Table doc(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
        doc.setReadOnly(true);
        doc.open();
        doc.lookAtFile();
        rate.lookAtFile();
        if (s_fatta && s_fatta->IsCliente == IsCliente && s_fatta->documenti == db::Reader::stampOf(doc) &&
            s_fatta->rate == db::Reader::stampOf(rate)) {
            db::Reader::noteAllRead(doc);
            return s_fatta->errori;
        }
    }
    s_fatta.reset();
    db::SaveScope salva(db,
                        QStringLiteral("elenco rate")); // the scratch table rewritten in one save
    db::Table doc(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
    doc.setReadOnly(true);
    doc.open();
    doc.lookAtFile();
    const db::Reader::Stamp letti = db::Reader::stampOf(doc); // the documents the list is made from
    // Columns looked up once: the list is rebuilt from tens of thousands of documents.
    const db::Field acconti = doc.fieldByName("ISACCONTI"), tipo = doc.fieldByName("TIPO"),
                    nome = doc.fieldByName(IsCliente ? "CLIENTE" : "FORNITORE"),
                    codice = doc.fieldByName(IsCliente ? "NUMCLI" : "NUMFOR"),
                    numReg = doc.fieldByName("NUMREG"), dataFat = doc.fieldByName("DATAFAT");
    const db::Field agente = IsCliente ? doc.fieldByName("NUMAGE") : db::Field();
    db::Field lrata[4], drata[4], prata[4], srata[4], nrata[4];
    for (int k = 1; k <= 4; ++k) {
        lrata[k - 1] = doc.fieldByName(colonna("LRATA", k));
        drata[k - 1] = doc.fieldByName(colonna("DRATA", k));
        prata[k - 1] = doc.fieldByName(colonna("PRATA", k));
        srata[k - 1] = doc.fieldByName(colonna("SRATA", k));
        nrata[k - 1] = doc.fieldByName(colonna("NRATA", k));
    }
    db::Field rNome = rate["NOMEDITTA"], rDitta = rate["NUMDITTA"], rAgente = rate["NUMAGE"],
              rNumReg = rate["NUMREG"], rNumero = rate["NUMERO"], rData = rate["DATA"],
              rNumRata = rate["NUMRATA"], rRData = rate["RDATA"], rPData = rate["PDATA"],
              rMyData = rate["MYDATA"], rPag = rate["PAG"], rNote = rate["NOTE"];
    // When the table holds as many rows as before or more (the list opened again), each row is
    // written over the row in its place, blank first as a new row is: a row that comes out the
    // same costs no write at all, and the save flushes only what changed. Fewer rows than
    // before: the table is emptied and written again.
    const db::DbfFile &file = rate.file();
    uint32_t esistenti = file.deletedCount() == 0 ? file.recordCount() : 0;
    if (esistenti == 0 && file.recordCount() > 0)
        rate.emptyTable();
    const int colonne = rate.fieldCount();
    uint32_t scritte = 0;
    const auto nuovaRiga = [&] {
        if (scritte < esistenti) {
            if (scritte == 0)
                rate.first();
            else
                rate.next();
            rate.edit();
            for (int c = 0; c < colonne; ++c)
                rate.field(c).clear();
        } else {
            rate.append();
        }
        ++scritte;
    };
    const auto riempi = [&] {
        for (doc.first(); !doc.eof(); doc.next()) {
            if (acconti.asBoolean())
                continue;
            const QString t = tipo.asString();
            const bool negativo = t == QLatin1String("N") || t == QLatin1String("R");
            bool attive[4];
            int n = 1;
            for (int k = 0; k < 4; ++k) {
                attive[k] = lrata[k].asBoolean();
                if (k > 0 && attive[k])
                    ++n;
            }
            // What every instalment of the document shares, read once for the document.
            QString numero, numeroScritto, testoNome, testoData;
            double valoreCodice = 0, valoreAgente = 0, valoreNumReg = 0;
            QString testoCodice;
            bool codiceNumero = false;
            bool letto = false;
            for (int k = 0; k < 4; ++k) {
                if (!attive[k])
                    continue;
                if (numero.isNull())
                    numero = numeroDocumento(doc, IsCliente);
                const QDate scadenza = drata[k].asDate();
                // A due date kept as text (an older layout) is read as the other dates typed by hand.
                const QString chiave = drata[k].type() == db::FieldType::Date
                                           ? chiaveScadenza(scadenza)
                                           : DataToMyData(drata[k].asString());
                if (chiave == QLatin1String("10000000")) {
                    errori
                        << QStringLiteral("Errore Data Rata N°%1\r in Fattura N°%2").arg(k + 1).arg(numero);
                    continue;
                }
                if (!letto) {
                    letto = true;
                    testoNome = nome.asString();
                    // The code is a number: stored as one, without reading the text back as a number.
                    testoCodice = codice.asString();
                    qint64 numeroCodice = 0;
                    codiceNumero = LeggiIntero(testoCodice, numeroCodice);
                    valoreCodice = double(numeroCodice);
                    if (IsCliente)
                        valoreAgente = agente.asFloat();
                    valoreNumReg = numReg.asFloat();
                    numeroScritto = numero.left(10);
                    testoData = dataFat.asString();
                }
                nuovaRiga();
                rNome.setString(testoNome);
                if (codiceNumero)
                    rDitta.setFloat(valoreCodice);
                else
                    rDitta.setString(testoCodice);
                if (IsCliente)
                    rAgente.setFloat(valoreAgente);
                rNumReg.setFloat(valoreNumReg);
                rNumero.setString(numeroScritto);
                rData.setString(testoData);
                const QChar numeroRata[3] = {QChar(u'1' + k), QChar(u'/'), QChar(u'0' + n)};
                rNumRata.setString(QString(numeroRata, 3));
                rRData.setDate(scadenza);
                const double importo = prata[k].asFloat();
                rPData.setFloat(negativo ? -importo : importo);
                rMyData.setString(chiave);
                rPag.setBoolean(srata[k].asBoolean());
                rNote.setString(negativo ? (IsCliente ? QStringLiteral("Nota di Accredito")
                                                      : QStringLiteral("Reso Merce"))
                                         : nrata[k].asString());
                rate.post();
            }
        }
    };
    riempi();
    if (scritte < esistenti) {
        errori.clear();
        rate.emptyTable();
        esistenti = scritte = 0;
        riempi();
    }
    salva.commit();
    if (db::Reader::stampOf(doc) == letti) // not read again meanwhile: the list is theirs
        s_fatta = ListaFatta{IsCliente, letti, db::Reader::stampOf(rate), errori};
    return errori;
}

db::Filter FiltroRate(const SelezioneRate &s)
{
    QString da = QStringLiteral("10000000"), a = QStringLiteral("30000000");
    Selezione periodo;
    periodo.periodo = s.periodo;
    periodo.anno = s.anno;
    periodo.mese = s.mese;
    periodo.dal = s.dal;
    periodo.al = s.al;
    ChiaviPeriodo(periodo, da, a);
    bool okDa = false, okA = false;
    const qint64 lo = da.toLongLong(&okDa), hi = a.toLongLong(&okA);
    db::Filter f = okDa && okA ? db::Filter::between(QStringLiteral("MYDATA"), lo, hi) : db::Filter::none();
    if (s.codice != 0) {
        f = f && db::Filter::eq(QStringLiteral("NUMDITTA"), s.codice);
    } else {
        if (s.cliente >= 0)
            f = f && db::Filter::eq(QStringLiteral("NUMDITTA"), s.cliente);
        if (s.agente >= 0)
            f = f && db::Filter::eq(QStringLiteral("NUMAGE"), s.agente);
    }
    if (!s.numero.isEmpty())
        f = f && db::Filter::eq(QStringLiteral("NUMERO"), s.numero);
    if (s.soloNonPagate)
        f = f && !db::Filter::isTrue(QStringLiteral("PAG"));
    return f;
}

PianoRate LeggiPianoRate(db::Database &db, bool IsCliente, int NumReg)
{
    PianoRate p;
    db::Table t(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"),
                QStringLiteral("NUMREG"));
    t.setReadOnly(true);
    t.open();
    if (!t.findKey(NumReg))
        return p;
    p.trovato = true;
    p.nome = t.fieldByName(IsCliente ? "CLIENTE" : "FORNITORE").asString();
    p.data = t.fieldByName("DATAFAT").asString();
    p.numero = numeroDocumento(t, IsCliente);
    p.pagamento = t.fieldByName("PAGAMENTO").asString();
    p.totale = t.fieldByName("TOTALE").asFloat();
    p.automatico = t.fieldByName("AUTOMATICO").asBoolean();
    for (int k = 1; k <= 4; ++k) {
        p.attiva[k - 1] = k == 1 || t.fieldByName(colonna("LRATA", k)).asBoolean();
        p.saldata[k - 1] = t.fieldByName(colonna("SRATA", k)).asBoolean();
        p.importo[k - 1] = t.fieldByName(colonna("PRATA", k)).asFloat();
        p.scadenza[k - 1] = t.fieldByName(colonna("DRATA", k)).asDate();
        p.nota[k - 1] = t.fieldByName(colonna("NRATA", k)).asString();
    }
    return p;
}

double PrimaRata(const PianoRate &piano)
{
    return piano.totale - piano.importo[1] - piano.importo[2] - piano.importo[3];
}

void SalvaPianoRate(db::Database &db, bool IsCliente, int NumReg, const PianoRate &piano)
{
    db::SaveScope salva(db, QStringLiteral("rate del documento %1").arg(NumReg));
    db::Table t(&db, IsCliente ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"),
                QStringLiteral("NUMREG"));
    t.open();
    if (!t.findKey(NumReg))
        throw db::DbError(QStringLiteral("Documento non trovato (n. reg. %1).").arg(NumReg));
    const bool automatico = t.fieldByName("AUTOMATICO").asBoolean();
    t.edit();
    for (int k = 1; k <= 4; ++k) {
        t.fieldByName(colonna("SRATA", k)).setBoolean(piano.saldata[k - 1]);
        t.fieldByName(colonna("NRATA", k)).setString(piano.nota[k - 1]);
        if (automatico)
            continue;
        if (piano.scadenza[k - 1].isValid())
            t.fieldByName(colonna("DRATA", k)).setDate(piano.scadenza[k - 1]);
        else
            t.fieldByName(colonna("DRATA", k)).clear();
        if (k > 1)
            t.fieldByName(colonna("PRATA", k)).setFloat(piano.importo[k - 1]);
    }
    if (!automatico) {
        PianoRate p = piano;
        p.totale = t.fieldByName("TOTALE").asFloat();
        t.fieldByName("PRATA1").setFloat(PrimaRata(p));
    }
    t.post();
    salva.commit();
}

void DisegnaRate(plat::Canvas &c, db::Table &rate, const IntestazioneRate &intestazione)
{
    const int W = c.pageWidth() - 100;
    const int x0 = 50;
    const int B = c.pageHeight() * 97 / 100;
    const int u = W / 22;
    const auto centrato = [&](int y, const QString &t) { c.textOut(W / 2 - c.textWidth(t) / 2, y, t); };
    const auto finisceA = [&](int x, int y, const QString &t) { c.textOut(x - c.textWidth(t), y, t); };
    c.setFontName(QStringLiteral("arial"));
    c.setFontSize(12);
    c.setBold(true);
    c.setItalic(false);
    int h = c.textHeight(QStringLiteral("X"));
    int y = RigheDitta(c, W / 2, 100, intestazione.ragione, intestazione.ragion2);
    centrato(y, intestazione.titolo);
    y += 2 * h;
    if (!intestazione.agente.isEmpty()) {
        c.textOut(x0 + 10, y, QStringLiteral("AGENTE: ") + intestazione.agente);
        y += 2 * h;
    }
    c.setBold(false);
    const auto testa = [&] {
        c.setFontSize(7);
        c.setItalic(true);
        const int h7 = c.textHeight(QStringLiteral("X"));
        c.textOut(x0 + 10, y, QStringLiteral("Nominativo"));
        c.textOut(x0 + 7 * u + 10, y, QStringLiteral("N° Rata"));
        finisceA(x0 + 10 * u - 30, y, QStringLiteral("Numero"));
        c.textOut(x0 + 10 * u + 10, y, QStringLiteral("Data  Doc."));
        c.textOut(x0 + 12 * u + 10, y, QStringLiteral("Data Rata"));
        finisceA(x0 + 16 * u - 10, y, QStringLiteral("Importo Rata"));
        c.textOut(x0 + 16 * u + 10, y, QStringLiteral("Pagata"));
        c.textOut(x0 + 17 * u + 10, y, QStringLiteral("Note"));
        y += h7 + 5;
        c.line(x0, y, x0 + 22 * u, y);
        y += 10;
        c.setItalic(false);
        c.setFontSize(9);
        h = c.textHeight(QStringLiteral("X"));
    };
    testa();
    // Every text whole: a column too narrow for its names, numbers, dates, amounts or notes takes
    // a smaller type for all of its rows, a name or a note still too wide a second line.
    const db::Field nome = rate.fieldByName("NOMEDITTA"), numrata = rate.fieldByName("NUMRATA"),
                    numero = rate.fieldByName("NUMERO"), data = rate.fieldByName("DATA"),
                    rdata = rate.fieldByName("RDATA"), pdata = rate.fieldByName("PDATA"),
                    pag = rate.fieldByName("PAG"), note = rate.fieldByName("NOTE");
    plat::FittedColumn colonne[5] = {{x0 + 7 * u, x0 + 8 * u},
                                     {x0 + 8 * u, x0 + 10 * u},
                                     {x0 + 10 * u, x0 + 12 * u},
                                     {x0 + 12 * u, x0 + 14 * u},
                                     {x0 + 14 * u, x0 + 16 * u}};
    plat::FittedColumn somma = colonne[4];
    plat::FittedColumn nomi(x0, x0 + 7 * u, 10, plat::FittedColumn::Kind::Text),
        annotazioni(x0 + 17 * u, x0 + 22 * u, 10, plat::FittedColumn::Kind::Text);
    const auto testi = [&] {
        return std::array<QString, 5>{numrata.asString(), numero.asString(), data.asString(),
                                      rdata.asString(), FormatImporto(false, pdata.asFloat())};
    };
    for (rate.first(); !rate.eof(); rate.next()) {
        const std::array<QString, 5> t = testi();
        for (int i = 0; i < 5; ++i)
            colonne[i].fit(c, t[i]);
        nomi.fit(c, nome.asString());
        annotazioni.fit(c, note.asString());
    }
    double totale = 0;
    for (rate.first(); !rate.eof(); rate.next()) {
        const std::array<QString, 5> t = testi();
        int oltre =
            std::max(nomi.extraHeight(c, nome.asString()), annotazioni.extraHeight(c, note.asString()));
        for (int i = 0; i < 5; ++i)
            oltre = std::max(oltre, colonne[i].extraHeight(c, t[size_t(i)]));
        if (oltre > 0 && y + h + oltre >= B) {
            c.newPage();
            y = 70;
            testa();
        }
        nomi.left(c, y, nome.asString());
        colonne[0].left(c, y, t[0]);
        colonne[1].right(c, y, t[1]);
        colonne[2].left(c, y, t[2]);
        colonne[3].left(c, y, t[3]);
        colonne[4].right(c, y, t[4]);
        if (pag.asBoolean())
            c.textOut(x0 + 16 * u + 20, y, QStringLiteral("Si"));
        annotazioni.left(c, y, note.asString());
        totale += pdata.asFloat();
        y += h + 10 + oltre;
        if (y + 2 * h >= B) {
            c.newPage();
            y = 70;
            testa();
        }
    }
    y += 10;
    c.line(x0, y, x0 + 22 * u, y);
    y += 10;
    c.textOut(x0 + 10 * u + 10, y, QStringLiteral("TOTALE"));
    const QString t = FormatImporto(false, totale);
    somma.fit(c, t);
    somma.right(c, y, t);
    rate.first();
}
