/*
 * Completes a generated archive in one pass of ordered steps, each opening the tables it needs,
 * with the counters held in memory from the first step to the last but one. Registration numbers
 * come from those counters, and the articles, customers and suppliers read at the start supply the
 * names, codes and prices. Earlier steps feed later ones: the sales plans choose the invoices that
 * the down payments settle, and the purchase plans find the yearly load numbers that the deferred
 * and the long invoices continue. One seeded random sequence runs through all steps, so moving,
 * adding or removing a draw changes the data generated after it. The last step reads the tables
 * back and throws if links between them do not hold.
 */
#pragma once

// What the benchmark archive holds beyond the documents of generator.h: the money side and the
// purchases the purchase screens read.
//
//   instalments on every sales invoice and purchase (LRATAk with gaps, paid and open, cash and
//   bank; bank receipts split in two by due date)
//   deferred purchase invoices gathering the supplier delivery notes of a supplier's year; three
//   suppliers with 200 delivery notes of 2024 not yet invoiced
//   purchase invoices, supplier orders and order confirmations of 50 lines (2024), returns to
//   suppliers over the ten years
//   down payments of customers and suppliers (the busiest customer, by invoices, with hundreds,
//   some settling invoices) and the manual journals BANK0, BANK1 and BANK3
//
// Runs on the archive generator.h has just written, before the counters are checked: it appends
// rows, rewrites the headers it completes in place and moves COUNTERS on. Line amounts of the new
// documents are rounded to cents and the headers' totals are what the editors compute from them.

#include "gen_tabella.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// The three suppliers whose 200 delivery notes of 2024 wait for their deferred invoice.
inline constexpr int kFornitoriConBolle[3] = {3011, 3042, 3077};
// For each of the three suppliers, so 600 notes in all.
inline constexpr int kBolleDaFatturare = 200;
inline constexpr int kRigheLunghe = 50; // lines of the long invoices and orders

namespace detail {

class GeneratoreAcquisti {
  public:
    explicit GeneratoreAcquisti(const QString &dati) : m_dati(dati), m_rng(20241215) {}

    void run(bool verbose)
    {
        leggiContatori();
        leggiAnagrafiche();
        rateVendite();
        rateAcquisti();
        fattureDifferite();
        // Has to follow fattureDifferite, which gathers the notes it finds in BOLLEACQ; notes
        // written earlier would be invoiced with the rest instead of waiting.
        bolleDaFatturare();
        resi();
        fattureLunghe();
        ordiniFornitoreLunghi();
        confermeLunghe();
        acconti();
        giornali();
        scriviContatori();
        // Comes last because it reads back what the other steps stored, and compares ACCONTI with
        // the final value of its counter.
        controlla();
        if (verbose)
            std::printf(
                "  purchases, instalments, down payments and journals added (client %d the busiest)\n",
                m_clientePiuAttivo);
    }

  private:
    struct Art {
        int code;
        QString barcode, codedue, descrizione, misura;
        double costo, prezzo;
    };
    struct Anagrafica {
        int code = 0;
        QString nome, indirizzo, cap, citta, piva;
    };
    struct Riga {
        // Points into m_articoli, which is filled once by leggiAnagrafiche and must not grow or be
        // reordered while lines are in use.
        const Art *a;
        double qta, prezzo, sconto, importo;
    };
    // Four instalment slots; index k stands for the columns ending in k + 1. `lrata` says the slot
    // is used and `srata` that it is paid, so a gap is simply a false between two used slots.
    struct Piano {
        bool lrata[4]{}, srata[4]{};
        double prata[4]{};
        QDate drata[4];
        QString nrata[4];
        bool automatico = false, banca = false;
    };

    QString m_dati;
    std::mt19937 m_rng;
    int m_vendite = 0, m_acquisti = 0, m_acconti = 0; // the counters
    std::vector<Art> m_articoli;
    std::map<int, Anagrafica> m_clienti;
    std::vector<Anagrafica> m_fornitori;
    int m_clientePiuAttivo = 0;
    // Carries a settled invoice from rateVendite, which reserves the down payment number, to
    // acconti, which writes the row under that number.
    struct Saldata {
        int numReg, numFat, numAcc;
        double totale;
        QDate data;
    };
    std::vector<Saldata> m_saldate;  // invoices of the busiest customer settled by down payment
    std::map<int, int> m_caricoAnno; // last load number of purchases per year

    // Gives 0 to n - 1, so n must not be zero: picking from an empty list of articles, customers
    // or suppliers is not possible. A plain remainder is used and not a standard distribution,
    // whose results may differ between libraries; mt19937 itself gives the same sequence
    // everywhere for the same seed.
    uint32_t caso(uint32_t n) { return m_rng() % n; }

    void leggiContatori()
    {
        Tabella c(m_dati, "COUNTERS");
        if (c.count() == 0)
            throw std::runtime_error("COUNTERS has no row");
        // The counters hold the last number given out, so the steps take the next one with a
        // pre-increment.
        m_vendite = int(c.number(0, "VENDITE"));
        m_acquisti = int(c.number(0, "ACQUISTI"));
        m_acconti = int(c.number(0, "ACCONTI"));
    }

    void scriviContatori()
    {
        Tabella c(m_dati, "COUNTERS");
        c.load(0);
        c.set("VENDITE", m_vendite);
        c.set("ACQUISTI", m_acquisti);
        c.set("ACCONTI", m_acconti);
        c.save(0);
    }

    void leggiAnagrafiche()
    {
        Tabella a(m_dati, "ARTICOLI");
        m_articoli.reserve(a.count());
        for (uint32_t r = 0; r < a.count(); ++r)
            m_articoli.push_back({int(a.text(r, "CODICE").toInt()), a.text(r, "BARCODE"),
                                  a.text(r, "CODEDUE"), a.text(r, "DESCRIZION"), a.text(r, "MISURA"),
                                  a.number(r, "PREZZOACQ"), a.number(r, "PREZZO1")});
        Tabella c(m_dati, "CLIENTI");
        for (uint32_t r = 0; r < c.count(); ++r) {
            Anagrafica x;
            x.code = int(c.number(r, "CODICE"));
            x.nome = c.text(r, "NOME");
            x.indirizzo = c.text(r, "ADDRESS");
            x.cap = c.text(r, "CAP");
            x.citta = c.text(r, "CITTA");
            x.piva = c.text(r, "PIVACF");
            // Kept in a map ordered by code, so a position drawn at random leads to the same
            // customer on every run. A code met twice keeps the later row.
            m_clienti[x.code] = x;
        }
        Tabella f(m_dati, "FORNITOR");
        for (uint32_t r = 0; r < f.count(); ++r) {
            // Address and postcode stay empty for suppliers: the purchase headers written here
            // take only name, city and tax number.
            Anagrafica x;
            x.code = int(f.number(r, "CODICE"));
            x.nome = f.text(r, "NOME");
            x.citta = f.text(r, "CITTA");
            x.piva = f.text(r, "PIVACF");
            m_fornitori.push_back(x);
        }
    }

    // Returns the first supplier with this code and throws when there is none. The codes in
    // kFornitoriConBolle must therefore exist in FORNITOR.
    const Anagrafica &fornitore(int code) const
    {
        for (const Anagrafica &f : m_fornitori)
            if (f.code == code)
                return f;
        throw std::runtime_error("no supplier " + std::to_string(code));
    }

    // An instalment plan of a document of `totale` dated `giorno`: paid when due before July 2024
    // (a few left open), after that only some. Bank receipts split in two at 30 and 60 days.
    Piano piano(double totale, const QDate &giorno, bool ricevuteBancarie)
    {
        Piano p;
        // Due before 1 July 2024, 49 instalments in 50 are paid on average; due from that day on,
        // 2 in 5.
        auto pagata = [&](const QDate &scadenza) {
            return scadenza < QDate(2024, 7, 1) ? caso(50) != 0 : caso(5) < 2;
        };
        // Drawn before the branches, also for bank receipts that do not use it. Of the other
        // documents, values 0 to 84 give a single payment due on the document's date and the
        // remaining 15 in 100 a plan of several instalments.
        const uint32_t r = caso(100);
        if (ricevuteBancarie) {
            p.automatico = true;
            p.banca = true;
            p.lrata[0] = p.lrata[1] = true;
            p.prata[0] = centesimi(totale / 2);
            // The second half is what the rounded first one leaves, so the two always add up to
            // the total, even with an odd number of cents.
            p.prata[1] = centesimi(totale - p.prata[0]);
            p.drata[0] = giorno.addDays(30);
            p.drata[1] = giorno.addDays(60);
        } else if (r < 85) {
            p.lrata[0] = true;
            p.prata[0] = totale;
            p.drata[0] = giorno;
            p.banca = caso(3) == 0;
        } else {
            // A plan made by hand: two to four instalments, some with a gap ("Terza rata" without
            // "Seconda rata").
            static const bool forme[4][4] = {{true, true, false, false},
                                             {true, false, true, false},
                                             {true, true, false, true},
                                             {true, true, true, true}};
            const bool *forma = forme[caso(4)];
            int n = 0;
            for (int k = 0; k < 4; ++k)
                n += forma[k] ? 1 : 0;
            double resto = totale;
            int fatte = 0;
            for (int k = 0; k < 4; ++k) {
                if (!forma[k])
                    continue;
                p.lrata[k] = true;
                ++fatte;
                // The last instalment takes the remainder, so rounding never loses a cent. With
                // 100.00 in the third shape, n is 3: slots 1 and 2 get 33.33 and slot 4 gets
                // 33.34.
                p.prata[k] = fatte == n ? centesimi(resto) : centesimi(totale / n);
                resto -= p.prata[k];
                // The due date follows the slot while the name follows the count. In the third
                // shape slot 4 falls due after 90 days but is called "Rata 3".
                p.drata[k] = giorno.addDays(30 * k);
                p.nrata[k] = QStringLiteral("Rata %1").arg(fatte);
            }
            p.banca = caso(2) == 0;
        }
        // Decided once the due dates are known, with one draw for each slot in use.
        for (int k = 0; k < 4; ++k)
            if (p.lrata[k])
                p.srata[k] = pagata(p.drata[k]);
        return p;
    }

    void scriviPiano(Tabella &t, const Piano &p)
    {
        // Stays true only if every used slot is paid. The plans made by `piano` always use slot 1,
        // so PAGATO never comes from an empty plan.
        bool tutte = true;
        for (int k = 0; k < 4; ++k) {
            const QByteArray n = QByteArray::number(k + 1);
            // The joined column name is a temporary that lives to the end of the statement, long
            // enough for the call that reads its characters.
            t.set(("LRATA" + n).constData(), p.lrata[k]);
            t.set(("SRATA" + n).constData(), p.srata[k]);
            if (p.lrata[k]) {
                t.set(("PRATA" + n).constData(), p.prata[k]);
                t.set(("DRATA" + n).constData(), p.drata[k]);
                t.set(("DATASCA" + n).constData(), testoData(p.drata[k]));
                t.set(("NRATA" + n).constData(), p.nrata[k]);
                tutte = tutte && p.srata[k];
            } else {
                // Unused slots are blanked and not skipped, because the sales and purchase headers
                // are rewritten in place and could keep an amount or a date from before.
                t.blank(("PRATA" + n).constData());
                t.blank(("DRATA" + n).constData());
                t.blank(("DATASCA" + n).constData());
                t.blank(("NRATA" + n).constData());
            }
        }
        t.set("AUTOMATICO", p.automatico);
        t.set("ISBANCA", p.banca);
        t.set("PAGATO", tutte);
    }

    // Every sales invoice and credit note gets its plan; a third of the busiest customer's
    // invoices are settled against a down payment instead.
    void rateVendite()
    {
        Tabella v(m_dati, "VENDITE");
        std::map<int, int> fatture;
        // Counts all rows of VENDITE by customer, those of TIPO "N" included.
        for (uint32_t r = 0; r < v.count(); ++r)
            ++fatture[v.text(r, "NUMCLI").toInt()];
        int massimo = 0;
        // The comparison is strict and the map runs in order of code, so of two customers with
        // equal counts the lower code wins. With no sales the code stays 0, and acconti then
        // throws when it looks that customer up.
        for (const auto &[codice, n] : fatture)
            if (n > massimo) {
                massimo = n;
                m_clientePiuAttivo = codice;
            }
        int suo = 0;
        for (uint32_t r = 0; r < v.count(); ++r) {
            v.load(r);
            const QDate giorno = dataTesto(v.text(r, "DATAFAT"));
            const double totale = v.number(r, "TOTALE");
            scriviPiano(v, piano(totale, giorno, v.text(r, "TP") == QLatin1String("RB")));
            // The order of the conditions matters: `suo` moves on only for this customer's rows
            // that are not of TIPO "N", and each third one is taken. Seven such invoices give two
            // settled ones, the third and the sixth. They keep the plan just written and are
            // marked on top of it.
            if (v.text(r, "NUMCLI").toInt() == m_clientePiuAttivo &&
                v.text(r, "TIPO") != QLatin1String("N") && ++suo % 3 == 0) {
                v.set("ISACCONTI", true);
                // Reserves the number now; the row in ACCONTI is written later by acconti under
                // the same number. Until then the counter runs ahead of the table.
                v.set("NUMACC", ++m_acconti);
                m_saldate.push_back(
                    {int(v.number(r, "NUMREG")), int(v.number(r, "NUMFAT")), m_acconti, totale, giorno});
            }
            v.save(r);
        }
    }

    void rateAcquisti()
    {
        Tabella a(m_dati, "ACQUISTI");
        for (uint32_t r = 0; r < a.count(); ++r) {
            a.load(r);
            const QDate giorno = dataTesto(a.text(r, "DATAFAT"));
            // Keeps the highest load number of each year, whatever the order of the rows; a year
            // met for the first time starts from 0. fattureDifferite and fattureLunghe number on
            // from here.
            m_caricoAnno[giorno.year()] = std::max(m_caricoAnno[giorno.year()], int(a.number(r, "NUMFAT")));
            const bool rb = a.text(r, "TP") == QLatin1String("RB");
            scriviPiano(a, piano(a.number(r, "TOTALE"), giorno, rb));
            a.set("TIPODOC", QStringLiteral("FATTURA IMMEDIATA"));
            a.save(r);
        }
    }

    std::vector<Riga> righe(int n, bool acquisto)
    {
        std::vector<Riga> out;
        // Articles are drawn independently, so one can appear twice in a document. Quantities run
        // from 1 to 24, and about one line in five has a 10% discount: 3 pieces at 10.00 then make
        // 27.00.
        for (int k = 0; k < n; ++k) {
            const Art &a = m_articoli[caso(uint32_t(m_articoli.size()))];
            const double qta = double(1 + caso(24));
            const double prezzo = acquisto ? a.costo : a.prezzo;
            const double sconto = caso(5) == 0 ? 10.0 : 0.0;
            out.push_back({&a, qta, prezzo, sconto, centesimi(qta * prezzo * (1 - sconto / 100))});
        }
        return out;
    }

    // The lines of document `numReg`; returns their taxable amount.
    double scriviRighe(Tabella &l, int numReg, const std::vector<Riga> &rr, const QString &tipo,
                       const QDate &giorno, int numCli)
    {
        double imponibile = 0;
        for (const Riga &r : rr) {
            l.begin();
            l.set("NUMREG", numReg);
            l.set("CODICE", r.a->code);
            l.set("BARCODE", r.a->barcode);
            l.set("CODEDUE", r.a->codedue);
            l.set("DESCRIZION", r.a->descrizione);
            l.set("MISURA", r.a->misura);
            l.set("QUANTITA", r.qta);
            l.set("PREZZO", r.prezzo);
            // Written only when there is a discount; otherwise the column stays as `begin` leaves
            // it.
            if (r.sconto != 0)
                l.set("SCONTO", r.sconto);
            l.set("IVA", 22);
            l.set("IMPORTO", r.importo);
            l.set("TIPO", tipo);
            l.set("PREZZOACQ", r.a->costo);
            l.set("PREZZOIVA", r.prezzo * 1.22);
            l.set("IMPORTIVA", r.importo * 1.22);
            l.set("DATAREG", testoData(giorno));
            // For purchase documents the callers pass the supplier's code, so in those tables
            // NUMCLI holds a supplier and not a customer.
            l.set("NUMCLI", QString::number(numCli));
            l.append();
            imponibile += r.importo;
        }
        // The amounts are already in cents, but adding them as doubles can leave tiny binary
        // remainders; rounding the sum removes them before tax is computed on it.
        return centesimi(imponibile);
    }

    // A purchase header (ACQUISTI, BOLLEACQ or ORDINI) with its totals and plan.
    void testataAcquisto(Tabella &h, int numReg, int numFat, const QString &numero, const QString &tipo,
                         const QString &tipoDoc, const QDate &giorno, int numFor, double imponibile,
                         bool piano_)
    {
        // Looked up before the record is begun, so an unknown supplier throws with no header
        // started.
        const Anagrafica &f = fornitore(numFor);
        const double imposta = centesimi(imponibile * 0.22);
        // Begins the record but does not append it: that is left to the caller, who may still set
        // columns of its own, as bolleDaFatturare does with NRIFPERBOL.
        h.begin();
        h.set("NUMREG", numReg);
        h.set("DATAFAT", testoData(giorno));
        h.set("NUMFAT", numFat);
        h.set("FORNITORE", f.nome);
        h.set("CITTA", f.citta);
        h.set("PIVACF", f.piva);
        h.set("IMPONIBILE", imponibile);
        h.set("IMPOSTA", imposta);
        // The tax is rounded before it is added: 100.10 gives 22.02 and a total of 122.12.
        h.set("TOTALE", imponibile + imposta);
        h.set("TIPO", tipo);
        h.set("MYDATA", chiaveData(giorno));
        h.set("TIPODOC", tipoDoc);
        h.set("NUMFOR", QString::number(numFor));
        h.set("NUMERO", numero);
        h.set("PAGAMENTO", QStringLiteral("RIMESSA DIRETTA"));
        h.set("TP", QStringLiteral("RD"));
        h.set("PAGATO", false);
        // Overrides the PAGATO set just above when all the instalments turn out paid. Delivery
        // notes and orders pass false, so they get no plan and stay unpaid.
        if (piano_)
            scriviPiano(h, piano(imponibile + imposta, giorno, false));
    }

    // The supplier delivery notes of a supplier's year gathered into one deferred invoice at the
    // end of the month of the last one; the last two months of 2024 are not invoiced yet, and
    // the three suppliers with many notes have every older note invoiced.
    void fattureDifferite()
    {
        // Collected beforehand in one pass over the lines, so that summing an invoice does not
        // search the whole table for each note. The same pass marks the lines with the TIPO their
        // headers get below.
        std::map<int, std::vector<double>> importi; // note NUMREG -> line amounts
        {
            Tabella l(m_dati, "ARCART_C");
            for (uint32_t r = 0; r < l.count(); ++r) {
                importi[int(l.number(r, "NUMREG"))].push_back(centesimi(l.number(r, "IMPORTO")));
                l.load(r);
                l.set("TIPO", QStringLiteral("B"));
                l.save(r);
            }
        }
        Tabella b(m_dati, "BOLLEACQ");
        std::map<std::pair<int, int>, std::vector<uint32_t>> gruppi; // (supplier, year) -> rows
        for (uint32_t r = 0; r < b.count(); ++r) {
            const int numFor = b.text(r, "NUMFOR").toInt();
            const QDate giorno = dataTesto(b.text(r, "DATAFAT"));
            const bool molte =
                std::count(std::begin(kFornitoriConBolle), std::end(kFornitoriConBolle), numFor) > 0;
            b.load(r);
            // Reset on all notes first; only those gathered into an invoice get its number
            // afterwards. Zero is the value controlla takes as not invoiced.
            b.set("NRIFPERBOL", 0);
            b.set("TIPO", QStringLiteral("B")); // what the editor and the order load write
            b.save(r);
            // Notes dated from 1 November 2024 stay out of the groups and keep the 0, except those
            // of the three suppliers, whose older notes are all invoiced whatever their date.
            if (giorno >= QDate(2024, 11, 1) && !molte)
                continue;
            // Row numbers are kept, not copies, because the same rows are loaded again below to
            // receive the invoice number.
            gruppi[{numFor, giorno.year()}].push_back(r);
        }
        Tabella a(m_dati, "ACQUISTI");
        for (const auto &[chiave, righe] : gruppi) {
            const int numReg = ++m_acquisti;
            // Starts as a null date, which sorts before any valid one, so the first note always
            // replaces it.
            QDate ultima;
            double imponibile = 0;
            for (uint32_t r : righe) {
                ultima = std::max(ultima, dataTesto(b.text(r, "DATAFAT")));
                // A note without lines yields an empty list and adds nothing.
                for (double v : importi[int(b.number(r, "NUMREG"))])
                    imponibile += v;
            }
            // If the supplier's last note is of 12 February 2024, the invoice is dated 29 February
            // 2024. The month's end never leaves the year of the group, so the load number below
            // is taken from the right year.
            const QDate giorno(ultima.year(), ultima.month(), ultima.daysInMonth());
            const int numFat = ++m_caricoAnno[giorno.year()];
            // The year is padded to two digits: load number 12 of 2024 becomes "FD12/24".
            const QString numero =
                QStringLiteral("FD%1/%2").arg(numFat).arg(giorno.year() % 100, 2, 10, QLatin1Char('0'));
            testataAcquisto(a, numReg, numFat, numero, QStringLiteral("S"),
                            QStringLiteral("FATTURA DIFFERITA"), giorno, chiave.first, centesimi(imponibile),
                            true);
            a.append();
            for (uint32_t r : righe) {
                b.load(r);
                b.set("NRIFPERBOL", numReg);
                b.set("NUMDOC", numero);
                b.save(r);
            }
        }
    }

    void bolleDaFatturare()
    {
        Tabella b(m_dati, "BOLLEACQ");
        Tabella l(m_dati, "ARCART_C");
        std::map<int, int> numero; // per supplier
        for (int i = 0; i < kBolleDaFatturare; ++i) {
            // The suppliers are the inner loop, so all three get a note on each date, and
            // registration numbers grow with the dates.
            for (int numFor : kFornitoriConBolle) {
                // Multiplying before dividing spreads the notes over the year: i = 0 falls on 2
                // January, i = 1 a day later and i = 199 after 358 days, on 25 December.
                const QDate giorno = QDate(2024, 1, 2).addDays(qint64(i) * 360 / kBolleDaFatturare);
                const int numReg = ++m_acquisti;
                const double imponibile = scriviRighe(l, numReg, righe(3 + int(caso(10)), true),
                                                      QStringLiteral("B"), giorno, numFor);
                // Each supplier has its own series, from "B1/24" to "B200/24".
                const int n = ++numero[numFor];
                testataAcquisto(b, numReg, n, QStringLiteral("B%1/24").arg(n), QStringLiteral("B"), QString(),
                                giorno, numFor, imponibile, false);
                b.set("NRIFPERBOL", 0);
                b.append();
            }
        }
    }

    // Returns to suppliers, numbered by year, refunded in one instalment.
    void resi()
    {
        Tabella a(m_dati, "ACQUISTI");
        Tabella l(m_dati, "ARCART_R");
        const QDate primo(2015, 1, 20);
        const int giorni = int(primo.daysTo(QDate(2024, 12, 20)));
        int anno = 0, n = 0;
        for (int i = 0; i < 150; ++i) {
            const QDate giorno = primo.addDays(qint64(i) * giorni / 150);
            // The numbering restarts at 1 when the year changes. This works because the dates only
            // move forward; out of order, a year could start over and repeat its numbers.
            if (giorno.year() != anno) {
                anno = giorno.year();
                n = 0;
            }
            // Returns take their registration number from the same counter as invoices, delivery
            // notes and orders, while the document number `n` is a series of their own.
            const int numReg = ++m_acquisti;
            const int numFor = m_fornitori[caso(uint32_t(m_fornitori.size()))].code;
            const double imponibile =
                scriviRighe(l, numReg, righe(1 + int(caso(6)), true), QStringLiteral("R"), giorno, numFor);
            ++n;
            testataAcquisto(a, numReg, n, QString::number(n), QStringLiteral("R"),
                            QStringLiteral("RESO MERCE"), giorno, numFor, imponibile, true);
            a.append();
        }
    }

    void fattureLunghe()
    {
        Tabella a(m_dati, "ACQUISTI");
        Tabella l(m_dati, "ARCART_A");
        for (int i = 0; i < 12; ++i) {
            const QDate giorno = QDate(2024, 1, 15).addMonths(i);
            const int numReg = ++m_acquisti;
            // Steps of seven through the supplier list give the invoices different suppliers as
            // long as the list is long enough; the remainder keeps the index valid for a shorter
            // one.
            const int numFor = m_fornitori[size_t(i * 7) % m_fornitori.size()].code;
            const double imponibile =
                scriviRighe(l, numReg, righe(kRigheLunghe, true), QStringLiteral("F"), giorno, numFor);
            // All twelve dates, 15 January to 15 December, lie in 2024, so the fixed year is the
            // right key. The series goes on after the numbers fattureDifferite has taken.
            const int numFat = ++m_caricoAnno[2024];
            testataAcquisto(a, numReg, numFat, QStringLiteral("A/%1").arg(1000 + i), QStringLiteral("F"),
                            QStringLiteral("FATTURA IMMEDIATA"), giorno, numFor, imponibile, true);
            a.append();
        }
    }

    static int ultimoNumeroAnno(Tabella &t, int anno)
    {
        int n = 0;
        const QString prefisso = QString::number(anno);
        // Takes the highest number and not the count of rows, so gaps in the series cannot lead to
        // a number used twice. It relies on MYDATA starting with the year, and gives 0 when the
        // year has no documents.
        for (uint32_t r = 0; r < t.count(); ++r)
            if (t.text(r, "MYDATA").startsWith(prefisso))
                n = std::max(n, int(t.number(r, "NUMFAT")));
        return n;
    }

    void ordiniFornitoreLunghi()
    {
        Tabella o(m_dati, "ORDINI");
        Tabella l(m_dati, "ARCART_O");
        // Read once before the loop and then counted on in memory: if the highest order of 2024 is
        // 312, the new ones are 313 to 332.
        int n = ultimoNumeroAnno(o, 2024);
        for (int i = 0; i < 20; ++i) {
            const QDate giorno = QDate(2024, 12, 1).addDays(i);
            const int numReg = ++m_acquisti;
            const int numFor = m_fornitori[size_t(i * 3) % m_fornitori.size()].code;
            const double imponibile =
                scriviRighe(l, numReg, righe(kRigheLunghe, true), QStringLiteral("O"), giorno, numFor);
            ++n;
            testataAcquisto(o, numReg, n, QString::number(n), QStringLiteral("O"), QString(), giorno, numFor,
                            imponibile, false);
            o.append();
        }
    }

    void confermeLunghe()
    {
        Tabella o(m_dati, "ORDINICL");
        Tabella l(m_dati, "ARCART_L");
        int n = ultimoNumeroAnno(o, 2024);
        for (int i = 0; i < 20; ++i) {
            const QDate giorno = QDate(2024, 12, 1).addDays(i);
            // Confirmations are numbered from the sales counter, unlike supplier orders, which use
            // the purchase one.
            const int numReg = ++m_vendite;
            // A map has no access by position, so the iterator walks from the start. The draw is
            // below the size and never reaches the end.
            const Anagrafica &c =
                std::next(m_clienti.begin(), long(caso(uint32_t(m_clienti.size()))))->second;
            const double imponibile =
                scriviRighe(l, numReg, righe(kRigheLunghe, false), QStringLiteral("L"), giorno, c.code);
            const double imposta = centesimi(imponibile * 0.22);
            ++n;
            o.begin();
            o.set("NUMREG", numReg);
            o.set("DATAFAT", testoData(giorno));
            o.set("NUMFAT", n);
            o.set("CASUALE", QStringLiteral("VENDITA"));
            o.set("CLIENTE", c.nome);
            // INDIRIZZO gets only the first 30 characters; ADDRESS, set next, holds the whole
            // address.
            o.set("INDIRIZZO", c.indirizzo.left(30));
            o.set("ADDRESS", c.indirizzo);
            o.set("CAP", c.cap);
            o.set("CITTA", c.citta);
            o.set("PIVACF", c.piva);
            o.set("IMPONIBILE", imponibile);
            o.set("IMPOSTA", imposta);
            o.set("TOTALE", imponibile + imposta);
            o.set("PAGAMENTO", QStringLiteral("RIMESSA DIRETTA"));
            o.set("TP", QStringLiteral("RD"));
            o.set("TIPO", QStringLiteral("L"));
            o.set("MYDATA", chiaveData(giorno));
            o.set("PAGATO", false);
            o.set("NUMCLI", QString::number(c.code));
            // Joins year and number in one sortable key: document 5 of 2024 gives 2024100005.
            // Numbers up to 899999 stay within their year's range.
            o.set("NUMANNO", double(giorno.year()) * 1000000 + 100000 + n);
            o.append();
        }
    }

    // Down payments: every settled invoice of the busiest customer has its own, the busiest
    // customer pays 400 more on account, other customers and the suppliers now and then.
    void acconti()
    {
        Tabella t(m_dati, "ACCONTI");
        auto scrivi = [&](int numReg, const Anagrafica &x, bool cliente, double importo, const QDate &giorno,
                          const QString &commento) {
            t.begin();
            t.set("NUMREG", numReg);
            t.set("COMMENTO", commento);
            t.set("DATA", testoData(giorno));
            t.set("MYDATA", chiaveData(giorno));
            t.set("ACCONTO", importo);
            t.set("CLIENTE", x.nome);
            t.set("NUMCLI", QString::number(x.code));
            // NUMCLI holds a code from either list, so this flag is what tells a customer's down
            // payment from a supplier's.
            t.set("ISCLIENTE", cliente);
            t.set("ISBANCA", caso(3) == 0);
            t.append();
        };
        // Throws if the busiest customer of the sales is not among the stored customers.
        const Anagrafica &busiest = m_clienti.at(m_clientePiuAttivo);
        // These rows use the numbers reserved by rateVendite, and the amount and date of the
        // invoice they settle. The loops below take new numbers from the counter.
        for (const Saldata &s : m_saldate)
            scrivi(s.numAcc, busiest, true, s.totale, s.data,
                   QStringLiteral("Acconto Fattura N° %1").arg(s.numFat));
        const QDate primo(2015, 1, 10);
        const int giorni = int(primo.daysTo(QDate(2024, 12, 20)));
        // Amounts go from 50 to 1025 in steps of 25, with the dates spread evenly from January
        // 2015 to December 2024.
        for (int i = 0; i < 400; ++i)
            scrivi(++m_acconti, busiest, true, double(50 + caso(40) * 25),
                   primo.addDays(qint64(i) * giorni / 400), QStringLiteral("Acconto"));
        for (int i = 0; i < 1500; ++i) {
            // Draws from all customers, so the busiest one can receive some of these as well.
            const Anagrafica &c =
                std::next(m_clienti.begin(), long(caso(uint32_t(m_clienti.size()))))->second;
            scrivi(++m_acconti, c, true, double(20 + caso(100) * 10),
                   primo.addDays(qint64(i) * giorni / 1500), QStringLiteral("Acconto"));
        }
        for (int i = 0; i < 300; ++i) {
            const Anagrafica &f = m_fornitori[caso(uint32_t(m_fornitori.size()))];
            scrivi(++m_acconti, f, false, double(100 + caso(50) * 20),
                   primo.addDays(qint64(i) * giorni / 300), QStringLiteral("Acconto a fornitore"));
        }
    }

    void giornali()
    {
        static const char *entrate[] = {"Versamento contanti", "Incasso fuori fattura", "Rimborso spese",
                                        "Giroconto da cassa", "Interessi attivi"};
        static const char *uscite[] = {
            "Affitto locale", "Bolletta energia elettrica", "Spese postali",       "Carburante",
            "Stipendi",       "Commissioni bancarie",       "Cancelleria e varie", "F24 contributi"};
        const struct {
            const char *tabella;
            int righe;
        } giornali[] = {{"BANK0", 2500}, {"BANK1", 1500}, {"BANK3", 600}};
        const QDate primo(2015, 1, 3);
        const int giorni = int(primo.daysTo(QDate(2024, 12, 30)));
        for (const auto &g : giornali) {
            Tabella t(m_dati, g.tabella);
            for (int i = 0; i < g.righe; ++i) {
                const QDate giorno = primo.addDays(qint64(i) * giorni / g.righe);
                const bool entrata = caso(3) == 0;
                // Drawn in cents and then divided, which gives 5.00 to 2004.99.
                const double importo = (500 + caso(200000)) / 100.0;
                t.begin();
                // The limits 5 and 8 are the lengths of the two lists above; a text added to
                // either is never drawn until its limit is raised too.
                t.set("DESCRIZION", QString::fromUtf8(entrata ? entrate[caso(5)] : uscite[caso(8)]));
                t.set("DATA", testoData(giorno));
                t.set("MYDATA", chiaveData(giorno));
                // An entry fills either the incoming or the outgoing amount, never both; about one
                // in three is incoming.
                t.set(entrata ? "IMPORTOI" : "IMPORTOU", importo);
                t.append();
            }
        }
    }

    // Every line belongs to a stored header of its table, every invoiced delivery note to a
    // stored deferred invoice, every settled invoice to a stored down payment.
    void controlla()
    {
        // Collects the distinct values of a column from the rows not marked deleted. Repeated keys
        // count once, which the size comparison at the end depends on.
        auto chiavi = [&](const char *tabella, const char *colonna) {
            QSet<int> out;
            Tabella t(m_dati, tabella);
            for (uint32_t r = 0; r < t.count(); ++r)
                if (!t.deleted(r))
                    out.insert(int(t.number(r, colonna)));
            return out;
        };
        // ACQUISTI appears twice because returns keep their headers there but their lines in a
        // table of their own.
        const std::pair<const char *, const char *> coppie[] = {{"ACQUISTI", "ARCART_A"},
                                                                {"BOLLEACQ", "ARCART_C"},
                                                                {"ORDINI", "ARCART_O"},
                                                                {"ACQUISTI", "ARCART_R"},
                                                                {"ORDINICL", "ARCART_L"}};
        for (const auto &[testate, righe] : coppie) {
            const QSet<int> h = chiavi(testate, "NUMREG");
            // Checked from lines to headers only. A header without lines passes, as it must: the
            // deferred invoices are written with none of their own.
            for (int k : chiavi(righe, "NUMREG"))
                if (!h.contains(k))
                    throw std::runtime_error(std::string(righe) + " holds lines of " + std::to_string(k) +
                                             ", not a header of " + testate);
        }
        const QSet<int> fatture = chiavi("ACQUISTI", "NUMREG");
        for (int k : chiavi("BOLLEACQ", "NRIFPERBOL"))
            if (k != 0 && !fatture.contains(k))
                throw std::runtime_error("a delivery note is linked to invoice " + std::to_string(k) +
                                         ", not stored");
        const QSet<int> acconti = chiavi("ACCONTI", "NUMREG");
        for (const Saldata &s : m_saldate)
            if (!acconti.contains(s.numAcc))
                throw std::runtime_error("invoice " + std::to_string(s.numReg) +
                                         " is settled by down payment " + std::to_string(s.numAcc) +
                                         ", not stored");
        // Holds only if the numbers run from 1 to the counter without gaps or repeats, so an
        // ACCONTI counter that did not match its table from the start is noticed here too.
        if (acconti.size() != m_acconti)
            throw std::runtime_error("ACCONTI holds " + std::to_string(acconti.size()) +
                                     " keys, the counter " + std::to_string(m_acconti));
    }
};

} // namespace detail

// Adds purchases, instalments, down payments and journals to a freshly generated archive.
inline void generaAcquisti(const QString &dati, bool verbose)
{
    // An exception from any step, a failed check included, passes on to the caller, with the rows
    // of the earlier steps already added. A second call on the same archive would append another
    // set of documents.
    detail::GeneratoreAcquisti(dati).run(verbose);
}

} // namespace bench
