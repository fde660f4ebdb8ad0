#include "CostruisciPrimaNota.h"

#include "db/Table.h"
#include "foundation/shared/Routines.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// What a column is read as.
enum class Genere { Testo, Numero, Vero, Data };

// A source table, row by row in stored order, deleted rows skipped, read from the engine's copy of
// its rows. Ten years of documents are read for one period, and most of their movements only add
// to a total: a cell is read from the row's bytes, and texts are made only for the rows that reach
// the journal. A column of another kind than the tables are made with is read through the cursor,
// which knows every conversion.
class Sorgente {
  public:
    struct Colonna {
        db::FieldDef def;
        db::Field campo;
        bool diretta = false; // of the kind the tables are made with: read from the bytes
    };

    Sorgente(db::Database &database, const QString &tabella) : m_t(&database, tabella)
    {
        m_t.open();
        m_file = &m_t.file();
    }

    // The next live row; false after the last.
    bool avanti()
    {
        const qint64 righe = m_file->recordCount();
        while (++m_recno < righe) {
            // The cells of a row a few rows on are asked for now: rows are far longer than the cells
            // read, so each cell is a trip to memory the processor does not see coming.
            if (m_recno + kAvanti < righe) {
                const char *avanti = m_file->record(uint32_t(m_recno + kAvanti));
                for (int linea : m_linee)
                    __builtin_prefetch(avanti + linea);
            }
            if (m_file->isDeleted(uint32_t(m_recno)))
                continue;
            m_riga = m_file->record(uint32_t(m_recno));
            m_cursore = false;
            return true;
        }
        return false;
    }

    // Absent: DbError naming the table and the column, as the cursor says it. A column read on
    // every row (`ogniRiga`) is fetched ahead; one read only for the rows of the journal is not.
    Colonna colonna(const char *nome, Genere genere, bool ogniRiga = true)
    {
        Colonna c;
        c.campo = m_t.fieldByName(nome);
        c.def = c.campo.def();
        if (ogniRiga) {
            // Rows start anywhere in a cache line: a point every 64 bytes and the last byte.
            std::vector<int> punti;
            for (int o = c.def.offset; o < c.def.offset + c.def.width; o += 64)
                punti.push_back(o);
            punti.push_back(c.def.offset + c.def.width - 1);
            for (int o : punti)
                if (std::find(m_linee.begin(), m_linee.end(), o) == m_linee.end())
                    m_linee.push_back(o);
        }
        switch (genere) {
        case Genere::Testo:
            c.diretta = c.def.type == db::FieldType::Character;
            break;
        case Genere::Numero:
            c.diretta = c.def.isNumber();
            break;
        case Genere::Vero:
            c.diretta = c.def.type == db::FieldType::Logical;
            break;
        case Genere::Data:
            c.diretta = c.def.type == db::FieldType::Date;
            break;
        }
        return c;
    }

    QString testo(const Colonna &c)
    {
        return c.diretta ? db::cell::text(m_riga, c.def) : cursore(c).asString();
    }
    double numero(const Colonna &c)
    {
        return c.diretta ? db::cell::number(m_riga, c.def) : cursore(c).asFloat();
    }
    bool vero(const Colonna &c)
    {
        return c.diretta ? db::cell::logical(m_riga, c.def) : cursore(c).asBoolean();
    }

    // The text of a text column as bytes, trailing blanks cut: below 0x80 the code page is ASCII
    // and every other byte is a character after them, so comparing with an ASCII text gives what
    // comparing the texts gives. False when the text must come from the cursor.
    bool byte(const Colonna &c, std::string_view &out) const
    {
        if (!c.diretta || c.def.type != db::FieldType::Character)
            return false;
        const char *p = m_riga + c.def.offset;
        int n = c.def.width;
        while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0'))
            --n;
        out = std::string_view(p, size_t(n));
        return true;
    }

    // A date column as an instalment's date is read: its "dd/mm/yyyy" text (empty when blank or
    // not a date) and its key as DataToMyData makes it ("10000000" when not a date). `testo` is
    // made only when asked for.
    struct Data {
        bool vuota = true;
        std::array<char, 8> chiave{};
        QString testo;
    };
    Data data(const Colonna &c, bool conTesto)
    {
        Data d;
        if (!c.diretta) {
            d.testo = cursore(c).asString();
            d.vuota = d.testo.isEmpty();
            const QByteArray k = DataToMyData(d.testo).toLatin1();
            std::memcpy(d.chiave.data(), k.constData(), std::min<size_t>(8, size_t(k.size())));
            return d;
        }
        const char *p = m_riga + c.def.offset;
        if (!db::cell::date(m_riga, c.def).isValid()) {
            std::memcpy(d.chiave.data(), MyDataRiporto, 8);
            return d;
        }
        d.vuota = false;
        std::memcpy(d.chiave.data(), p, 8); // digits of a real date: its key as it stands
        if (conTesto) {
            const char t[10] = {p[6], p[7], '/', p[4], p[5], '/', p[0], p[1], p[2], p[3]};
            d.testo = QString::fromLatin1(t, 10);
        }
        return d;
    }

  private:
    db::Field cursore(const Colonna &c)
    {
        if (!m_cursore) {
            m_t.gotoBookmark(m_recno);
            m_cursore = true;
        }
        return c.campo;
    }

    static constexpr int kAvanti = 8;
    db::Table m_t;
    const db::DbfFile *m_file = nullptr;
    std::vector<int> m_linee = {0}; // bytes of the row whose cache lines are fetched ahead
    qint64 m_recno = -1;
    const char *m_riga = nullptr;
    bool m_cursore = false; // the cursor stands on the current row
};

// The in and out columns of the four accounts.
constexpr const char *kColonneConti[4][2] = {
    {"BANK0E", "BANK0U"}, {"BANK1E", "BANK1U"}, {"BANK2E", "BANK2U"}, {"BANK3E", "BANK3U"}};

// One pass of the build: the period's keys, the totals and the output table.
struct Costruzione {
    db::Table &out;
    QString inizio, fine;
    QByteArray inizioB, fineB; // the same keys as bytes (digits)
    int annoInizio = 0;
    EsitoPrimaNota &esito;
    db::Field data, descr, mydata;
    db::Field colonne[4][2];

    Costruzione(db::Table &t, EsitoPrimaNota &e) : out(t), esito(e)
    {
        data = out.fieldByName("DATA");
        descr = out.fieldByName("DESCRIZION");
        mydata = out.fieldByName("MYDATA");
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 2; ++v)
                colonne[c][v] = out.fieldByName(kColonneConti[c][v]);
    }

    void periodo(const QString &da, const QString &a)
    {
        inizio = da;
        fine = a;
        inizioB = da.toLatin1();
        fineB = a.toLatin1();
    }

    // Where a key falls as the texts compare: -1 before the period, 0 in it, 1 after it.
    int dove(const QString &chiave) const { return chiave < inizio ? -1 : chiave > fine ? 1 : 0; }
    int dove(std::string_view chiave) const
    {
        if (chiave < std::string_view(inizioB.constData(), size_t(inizioB.size())))
            return -1;
        return chiave > std::string_view(fineB.constData(), size_t(fineB.size())) ? 1 : 0;
    }

    // A movement of the period written as a row.
    void riga(const QString &testoData, const QString &chiave, double importo, int conto, int verso,
              const QString &descrizione)
    {
        out.append();
        data.setString(testoData);
        descr.setString(descrizione);
        colonne[conto][verso].setFloat(importo);
        mydata.setString(chiave);
        out.post();
        esito.periodo[conto][verso] += importo;
    }
};

// A key read as text or, when the cell allows, as bytes.
struct Chiave {
    bool byte = false;
    std::string_view b;
    QString t;

    int dove(const Costruzione &c) const { return byte ? c.dove(b) : c.dove(t); }
    QString testo() const { return byte ? db::fromCodepage(b.data(), int(b.size())) : t; }
};

Chiave LeggiChiave(Sorgente &s, const Sorgente::Colonna &col)
{
    Chiave k;
    k.byte = s.byte(col, k.b);
    if (!k.byte)
        k.t = s.testo(col);
    return k;
}

// Counter sales or receipts: one row per day and table, cash and bank side by side.
void PerGiorno(db::Database &database, Costruzione &c, const QString &tabella, const QString &testo)
{
    // [account][year offset][month][day]
    std::array<std::array<std::array<std::array<double, 31>, 12>, 4>, 2> giorni{};
    {
        Sorgente s(database, tabella);
        const auto mydata = s.colonna("MYDATA", Genere::Testo), totale = s.colonna("TOTALE", Genere::Numero),
                   banca = s.colonna("ISBANCA", Genere::Vero);
        while (s.avanti()) {
            const Chiave k = LeggiChiave(s, mydata);
            const int conto = s.vero(banca) ? 1 : 0;
            const int dove = k.dove(c);
            if (dove < 0) {
                c.esito.riporto[conto][0] += s.numero(totale);
                continue;
            }
            if (dove > 0)
                continue;
            int anno, mese, giorno;
            const auto cifre = [](std::string_view v) {
                int n = 0;
                for (char ch : v)
                    n = n * 10 + (ch - '0');
                return n;
            };
            if (k.byte && k.b.size() == 8 && k.b.find_first_not_of("0123456789") == std::string_view::npos) {
                anno = cifre(k.b.substr(0, 4)) - c.annoInizio;
                mese = cifre(k.b.substr(4, 2));
                giorno = cifre(k.b.substr(6, 2));
            } else {
                const QString chiave = k.testo();
                anno = chiave.left(4).toInt() - c.annoInizio;
                mese = chiave.mid(4, 2).toInt();
                giorno = chiave.mid(6, 2).toInt();
            }
            if (anno < 0 || anno > 3 || mese < 1 || mese > 12 || giorno < 1 || giorno > 31)
                continue; // not a date key: no day to put it on
            giorni[conto][anno][mese - 1][giorno - 1] += s.numero(totale);
        }
    }
    for (int anno = 0; anno < 4; ++anno)
        for (int mese = 1; mese <= 12; ++mese)
            for (int giorno = 1; giorno <= 31; ++giorno) {
                const double cassa = giorni[0][anno][mese - 1][giorno - 1];
                const double banca = giorni[1][anno][mese - 1][giorno - 1];
                if (cassa == 0 && banca == 0)
                    continue;
                const QString data = QStringLiteral("%1/%2/%3")
                                         .arg(giorno, 2, 10, QLatin1Char('0'))
                                         .arg(mese, 2, 10, QLatin1Char('0'))
                                         .arg(c.annoInizio + anno);
                c.out.append();
                c.descr.setString(testo);
                c.data.setString(data);
                if (cassa != 0)
                    c.colonne[0][0].setFloat(cassa);
                if (banca != 0)
                    c.colonne[1][0].setFloat(banca);
                c.mydata.setString(MakeMyData(data));
                c.out.post();
                c.esito.periodo[0][0] += cassa;
                c.esito.periodo[1][0] += banca;
            }
}

// Paid instalments of sales (`vendite`) or purchase headers. Instalment 1 is always in use, 2 to 4
// when their LRATA flag is set, gaps included; the description gives each its own number over the
// count of those in use. The first instalment of a credit note or a return has its own wording and its
// date is taken as it is, empty or not.
void Rate(db::Database &database, Costruzione &c, bool vendite)
{
    Sorgente s(database, vendite ? QStringLiteral("VENDITE") : QStringLiteral("ACQUISTI"));
    const auto tipo = s.colonna("TIPO", Genere::Testo), banca = s.colonna("ISBANCA", Genere::Vero),
               numfat = s.colonna("NUMFAT", Genere::Numero, false),
               pagamento = s.colonna("PAGAMENTO", Genere::Testo, false),
               nome = s.colonna(vendite ? "CLIENTE" : "FORNITORE", Genere::Testo, false);
    Sorgente::Colonna suffisso, numero;
    if (vendite)
        suffisso = s.colonna("SUFFISSO", Genere::Testo, false);
    else
        numero = s.colonna("NUMERO", Genere::Testo, false);
    Sorgente::Colonna lrata[5], srata[5], drata[5], prata[5];
    static const char *const nomiRata[5][4] = {{},
                                               {"LRATA1", "SRATA1", "DRATA1", "PRATA1"},
                                               {"LRATA2", "SRATA2", "DRATA2", "PRATA2"},
                                               {"LRATA3", "SRATA3", "DRATA3", "PRATA3"},
                                               {"LRATA4", "SRATA4", "DRATA4", "PRATA4"}};
    for (int k = 1; k <= 4; ++k) {
        lrata[k] = s.colonna(nomiRata[k][0], Genere::Vero);
        srata[k] = s.colonna(nomiRata[k][1], Genere::Vero);
        drata[k] = s.colonna(nomiRata[k][2], Genere::Data);
        prata[k] = s.colonna(nomiRata[k][3], Genere::Numero);
    }
    const QString inverso = vendite ? QStringLiteral("N") : QStringLiteral("R");
    const std::string_view inversoB = vendite ? "N" : "R";
    while (s.avanti()) {
        std::string_view tipoB;
        const bool storno = s.byte(tipo, tipoB) ? tipoB == inversoB : s.testo(tipo) == inverso;
        // Sales are collections, purchases payments; a credit note or a return turns them round.
        const int verso = (vendite != storno) ? 0 : 1;
        bool inUso[5] = {false, true, false, false, false};
        int n = 1;
        for (int k = 2; k <= 4; ++k)
            if ((inUso[k] = s.vero(lrata[k])))
                ++n;
        int conto = -1; // read once, at the first paid instalment
        for (int k = 1; k <= 4; ++k) {
            if (!inUso[k])
                continue;
            if (!s.vero(srata[k]))
                continue;
            if (conto < 0)
                conto = s.vero(banca) ? 1 : 0;
            const bool primoStorno = storno && k == 1;
            Sorgente::Data data = s.data(drata[k], false);
            if (data.vuota && !primoStorno)
                continue;
            const std::string_view chiave(data.chiave.data(), data.chiave.size());
            const int dove = c.dove(chiave);
            if (dove > 0)
                continue;
            const double importo = s.numero(prata[k]);
            if (dove < 0) {
                c.esito.riporto[conto][verso] += importo;
                continue;
            }
            // In the period: the row's texts.
            if (data.testo.isEmpty() && !data.vuota)
                data = s.data(drata[k], true);
            const QString fattura = TestoNumero(s.numero(numfat));
            const QString controparte = QStringLiteral(" (") + s.testo(nome) + QLatin1Char(')');
            QString descrizione;
            if (primoStorno) {
                descrizione = vendite ? QStringLiteral("Nota d'Accredito N° ") + fattura + s.testo(suffisso) +
                                            controparte
                                      : QStringLiteral("Reso Merce N° ") + fattura + controparte;
            } else {
                const QString rif = vendite ? QStringLiteral("] rel. Fatt. N° ") + fattura + s.testo(suffisso)
                                            : QStringLiteral("] rel. Fattura N° ") + s.testo(numero);
                descrizione = s.testo(pagamento) + QStringLiteral(" [") + QString::number(k) +
                              QLatin1Char('/') + QString::number(n) + rif + controparte;
            }
            c.riga(data.testo, QString::fromLatin1(chiave.data(), qsizetype(chiave.size())), importo, conto,
                   verso, descrizione);
        }
    }
}

// Down payments of customers (in) or of suppliers (out); those of 0 are left out.
void Acconti(db::Database &database, Costruzione &c, bool clienti)
{
    Sorgente s(database, QStringLiteral("ACCONTI"));
    const auto cliente = s.colonna("ISCLIENTE", Genere::Vero), acconto = s.colonna("ACCONTO", Genere::Numero),
               banca = s.colonna("ISBANCA", Genere::Vero), mydata = s.colonna("MYDATA", Genere::Testo),
               data = s.colonna("DATA", Genere::Testo, false),
               commento = s.colonna("COMMENTO", Genere::Testo, false),
               nome = s.colonna("CLIENTE", Genere::Testo, false);
    while (s.avanti()) {
        if (s.vero(cliente) != clienti)
            continue;
        const double importo = s.numero(acconto);
        if (importo == 0)
            continue;
        const int conto = s.vero(banca) ? 1 : 0;
        const int verso = clienti ? 0 : 1;
        const Chiave k = LeggiChiave(s, mydata);
        const int dove = k.dove(c);
        if (dove < 0)
            c.esito.riporto[conto][verso] += importo;
        else if (dove == 0)
            c.riga(s.testo(data), k.testo(), importo, conto, verso,
                   s.testo(commento) + QStringLiteral(" (") + s.testo(nome) + QLatin1Char(')'));
    }
}

void Giornale(db::Database &database, Costruzione &c, int conto)
{
    Sorgente s(database, QStringLiteral("BANK%1").arg(conto));
    const auto descr = s.colonna("DESCRIZION", Genere::Testo, false),
               data = s.colonna("DATA", Genere::Testo, false), in = s.colonna("IMPORTOI", Genere::Numero),
               out = s.colonna("IMPORTOU", Genere::Numero), mydata = s.colonna("MYDATA", Genere::Testo);
    while (s.avanti()) {
        const Chiave k = LeggiChiave(s, mydata);
        const double entrata = s.numero(in), uscita = s.numero(out);
        const int dove = k.dove(c);
        if (dove < 0) {
            c.esito.riporto[conto][0] += entrata;
            c.esito.riporto[conto][1] += uscita;
            continue;
        }
        if (dove > 0)
            continue;
        c.out.append();
        c.descr.setString(s.testo(descr));
        c.data.setString(s.testo(data));
        c.mydata.setString(k.testo());
        if (entrata != 0)
            c.colonne[conto][0].setFloat(entrata);
        if (uscita != 0)
            c.colonne[conto][1].setFloat(uscita);
        c.out.post();
        c.esito.periodo[conto][0] += entrata;
        c.esito.periodo[conto][1] += uscita;
    }
}

void RigaDeiTotali(Costruzione &c, const char *chiave, const QString &descrizione, const double totali[4][2])
{
    c.out.append();
    c.descr.setString(descrizione);
    for (int conto = 0; conto < 4; ++conto)
        for (int verso = 0; verso < 2; ++verso)
            c.colonne[conto][verso].setFloat(totali[conto][verso]);
    c.mydata.setString(QString::fromLatin1(chiave));
    c.out.post();
}

} // namespace

EsitoPrimaNota BuildPrimaNota(db::Database &database, const QString &da, const QString &al,
                              bool buoniConsegna)
{
    EsitoPrimaNota esito;
    esito.da = da;
    QString inizio = MakeMyData(da);
    const QString fine = MakeMyData(al);
    if (inizio > fine) {
        // The period becomes the single end day.
        esito.da = al;
        inizio = fine;
    }
    const int annoInizio = inizio.left(4).toInt();
    if (fine.left(4).toInt() - annoInizio > 3) {
        plat::dialogs().error(QStringLiteral("L'intervallo massimo è 4 anni"));
        return esito;
    }

    db::Table out(&database, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    out.open();
    Costruzione c(out, esito);
    c.periodo(inizio, fine);
    c.annoInizio = annoInizio;

    // The old journal emptied and the new rows written in one save: an interruption leaves the
    // one or the other. A failure keeps the rows appended before it, as a build without the
    // transaction would.
    db::SaveScope scrittura(database, QStringLiteral("prima nota"));
    try {
        out.emptyTable();
        PerGiorno(database, c, QStringLiteral("BANCO"), QStringLiteral("Incasso con Vendite al Banco"));
        PerGiorno(database, c, QStringLiteral("RICEVUTE"),
                  buoniConsegna ? QStringLiteral("Incasso con Buoni di Consegna")
                                : QStringLiteral("Incasso con Ricevute Fiscali"));
        Rate(database, c, true);
        Acconti(database, c, true);
        Rate(database, c, false);
        Acconti(database, c, false);
        for (int conto = 0; conto < 4; ++conto)
            Giornale(database, c, conto);

        RigaDeiTotali(c, MyDataRiporto, QStringLiteral("PARZIALI PRIMA DEL ") + esito.da, esito.riporto);
        RigaDeiTotali(c, MyDataPeriodo, QStringLiteral("PARZIALI DAL ") + esito.da + QStringLiteral(" AL ") + al,
                   esito.periodo);
    } catch (...) {
        if (out.state() == db::Table::State::Insert || out.state() == db::Table::State::Edit)
            out.cancel();
        try {
            scrittura.commit();
        } catch (...) {
        }
        throw;
    }
    scrittura.commit();
    esito.costruita = true;
    return esito;
}

EsitoPrimaNota TotaliRighePrimaNota(db::Database &database)
{
    EsitoPrimaNota esito;
    db::Table t(&database, QStringLiteral("PRIMANOT"));
    t.setReadOnly(true);
    t.open();
    const db::Field mydata = t.fieldByName("MYDATA");
    db::Field colonne[4][2];
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 2; ++v)
            colonne[c][v] = t.fieldByName(kColonneConti[c][v]);
    for (t.first(); !t.eof(); t.next()) {
        const QString chiave = mydata.asString();
        if (chiave == QLatin1String(MyDataPeriodo))
            continue; // the movements' own sum, as the build wrote it
        double(&totali)[4][2] = chiave == QLatin1String(MyDataRiporto) ? esito.riporto : esito.periodo;
        for (int c = 0; c < 4; ++c)
            for (int v = 0; v < 2; ++v)
                totali[c][v] += colonne[c][v].asFloat();
    }
    esito.costruita = true;
    return esito;
}
