/*
 * Builds a known data folder under a stopped clock and lets derived tests write rows, open an
 * archive on them and compare the result with the files. Rows go in through db::Table on the
 * shared FDB, while reading back goes through a separate Python reader, so the program's own table
 * code is not its own judge. The browser lives in one panel that outlasts it: apri() replaces it,
 * and TearDown deletes it before the base fixture closes down.
 */
#pragma once

// A program folder with customers, invoices, credit notes, delivery notes, counter sales and
// receipts, and one archive browser in a work panel.

#include "Peers.h"
#include "StartupFixture.h"
#include "platform/Clock.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/members/Membri.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

// One header row of VENDITE or BOLLE.
struct Documento {
    // Three amounts of the same type stand side by side, so swapping them compiles without a
    // warning; the order is total, tax, profit.
    Documento(int numReg, int numFat, const QString &suffisso, const QString &tipo, int numCli,
              const QString &cliente, const QString &data, double totale, double imposta, double utile,
              int nrifperbol = 0, const QString &numdoc = {}, const QString &pagamento = {})
        : numReg(numReg), numFat(numFat), suffisso(suffisso), tipo(tipo), numCli(numCli), cliente(cliente),
          data(data), totale(totale), imposta(imposta), utile(utile), nrifperbol(nrifperbol), numdoc(numdoc),
          pagamento(pagamento)
    {
    }
    // The key that ties a document to its lines: righe() takes the same number.
    int numReg;
    int numFat;
    QString suffisso;
    QString tipo; // "F", "S", "N"; empty for a delivery note
    int numCli;
    QString cliente;
    QString data; // dd/mm/yyyy
    double totale, imposta, utile;
    int nrifperbol;
    QString numdoc;
    QString pagamento;
};

class ArchiviFixture : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        // Fixed before any browser is built, so that periods counted from today, such as this
        // year's rows, give the same result on any day.
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
        clienti();
        // The second suffix holds a quote, so a text made from it has to cope with that character.
        suffissi({QStringLiteral("/A"), QStringLiteral("O'K")});
    }
    void TearDown() override
    {
        // The panel is its parent, and Qt takes a deleted child off its parent, so the panel does
        // not delete it a second time.
        delete archivio;
        archivio = nullptr;
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    // The archive of `membro`, shown in the panel.
    void apri(MembroArchivio membro)
    {
        // Only one archive exists at a time; pointers to the previous one or its widgets are
        // invalid from here on.
        delete archivio;
        archivio = new TFArchivioBrowser(std::move(membro), &pannello);
        archivio->setGeometry(0, 0, pannello.width(), pannello.height());
        pannello.show();
        archivio->show();
        // Lets the events raised by showing run before the test looks at the screen.
        QCoreApplication::processEvents();
    }

    void clienti()
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        // The map gives the rows in order of code. Code 12 contains the digits of 1 and 2, so a
        // match on part of a code would show.
        for (const auto &[codice, nome] : std::map<int, QString>{{1, QStringLiteral("ALFA SRL")},
                                                                 {2, QStringLiteral("BETA SNC")},
                                                                 {3, QStringLiteral("GAMMA")},
                                                                 {12, QStringLiteral("DODICI")}}) {
            t.append();
            t["CODICE"].setInteger(codice);
            t["NOME"].setString(nome);
            t.post();
        }
    }
    void suffissi(const QStringList &elenco)
    {
        db::Table t(&FDB->Database, QStringLiteral("SUFFISSI"));
        t.open();
        for (const QString &s : elenco) {
            t.append();
            t["SUFFISSO"].setString(s);
            t.post();
        }
    }

    // Turns "05/03/2026" into "20260305", so that text order is date order. A text not in
    // dd/MM/yyyy gives an empty key.
    static QString chiave(const QString &data)
    {
        const QDate d = QDate::fromString(data, QStringLiteral("dd/MM/yyyy"));
        return d.toString(QStringLiteral("yyyyMMdd"));
    }

    void documento(const QString &tabella, const Documento &d)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.append();
        t["NUMREG"].setInteger(d.numReg);
        t["NUMFAT"].setInteger(d.numFat);
        t["SUFFISSO"].setString(d.suffisso);
        t["TIPO"].setString(d.tipo);
        t["NUMCLI"].setString(QString::number(d.numCli));
        t["CLIENTE"].setString(d.cliente);
        t["DATAFAT"].setString(d.data);
        t["MYDATA"].setString(chiave(d.data));
        // Year and number in one figure: number 7 of 2026 gives 2026100007. Adding 100000 keeps
        // six digits after the year, so the order is by year and then by number up to 899999.
        t["NUMANNO"].setFloat(QString(d.data.right(4) + QString::number(100000 + d.numFat)).toDouble());
        t["TOTALE"].setFloat(d.totale);
        t["IMPOSTA"].setFloat(d.imposta);
        // The total includes the tax: 122 with a tax of 22 leaves 100.
        t["IMPONIBILE"].setFloat(d.totale - d.imposta);
        t["UTILE"].setFloat(d.utile);
        t["NRIFPERBOL"].setInteger(d.nrifperbol);
        t["NUMDOC"].setString(d.numdoc);
        t["PAGAMENTO"].setString(d.pagamento);
        t.post();
    }

    // `n` lines of document `numReg` in a line table.
    void righe(const QString &tabella, int numReg, int n, const QString &data = QStringLiteral("10/03/2026"))
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        for (int i = 0; i < n; ++i) {
            t.append();
            t["NUMREG"].setInteger(numReg);
            t["CODICE"].setInteger(i + 1);
            t["DESCRIZION"].setString(QStringLiteral("RIGA %1").arg(i + 1));
            t["QUANTITA"].setFloat(1);
            // Amounts differ from line to line: three lines give 10, 11 and 12, 33 in all.
            t["IMPORTO"].setFloat(10 + i);
            t["IVA"].setFloat(22);
            t["DATAREG"].setString(data);
            t.post();
        }
    }

    // Rows of a table as read by python3-dbfread, from this folder's DATI or from `dati`.
    QJsonArray leggi(const QString &tabella, const QString &dati = {})
    {
        // Strict decoding makes a byte outside cp1252 fail the script, and default=str turns dates
        // into text. Records marked as deleted are not among those read.
        const auto r = peers::python("import sys,json,datetime\n"
                                     "from dbfread import DBF\n"
                                     "t=DBF(sys.argv[1],encoding='cp1252',char_decode_errors='strict')\n"
                                     "print(json.dumps([dict(r) for r in t],default=str))\n",
                                     {(dati.isEmpty() ? dir.dati() : dati) + QLatin1Char('/') + tabella +
                                      QStringLiteral(".DBF")});
        // EXPECT rather than ASSERT, which cannot be used in a function returning a value; after a
        // failure, output that is not a JSON array gives an empty one.
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QJsonDocument::fromJson(r.out).array();
    }

    // Every file of DATI with its bytes.
    std::map<QString, QByteArray> fotografia()
    {
        std::map<QString, QByteArray> f;
        const QDir d(dir.dati());
        for (const QString &nome : d.entryList(QDir::Files)) {
            QFile file(d.filePath(nome));
            // A file that cannot be opened is left out of the map, so two snapshots also differ
            // when one is missing.
            if (file.open(QIODevice::ReadOnly))
                f[nome] = file.readAll();
        }
        return f;
    }

    QWidget pannello;
    TFArchivioBrowser *archivio = nullptr;
};
