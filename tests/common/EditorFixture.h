#pragma once

// A document editor (sales or purchases) on a header table in a fresh program folder: the set-up
// both editors' tests share, the opening as the menus and archives do it, and the ways a user
// enters lines (barcode, user code, a cell typed).

#include "Children.h"
#include "FormInput.h"
#include "RigaProva.h"
#include "StartupFixture.h"
#include "foundation/shared/Giacenze.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/DBLookupCombo.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <memory>

// What a user does on any document editor: its party combo `DBCliente`, its line grid `gvendita`
// over the work table `TElementi`, and the user-code list `LookCodedue` of a row.

// The customer or supplier chosen in the combo as a user does.
template <class E> void scegliNomeSu(E *e, const QString &nome)
{
    const int i = e->DBCliente->findText(nome);
    ASSERT_GE(i, 0) << nome.toStdString();
    e->DBCliente->setCurrentIndex(i);
    emit e->DBCliente->activated(i);
}
// The article of `codedue` chosen in the user-code list of the current row, opened on `colonna`.
template <class E> void perCodiceSu(E *e, int colonna, const QString &codedue)
{
    e->gvendita->setCurrentIndex(e->gvendita->model()->index(e->TElementi.recNo() - 1, colonna));
    ASSERT_TRUE(e->LookCodedue->isVisible());
    const int i = e->LookCodedue->findText(codedue);
    ASSERT_GE(i, 0);
    e->LookCodedue->setCurrentIndex(i);
    emit e->LookCodedue->activated(i);
}
// Types a value into a cell of the current row as the grid's editor does.
template <class E> void cellaSu(E *e, int colonna, const QVariant &valore)
{
    QAbstractItemModel *m = e->gvendita->model();
    ASSERT_TRUE(m->setData(m->index(e->TElementi.recNo() - 1, colonna), valore, Qt::EditRole));
}
// Moves to the first row whose description is empty.
inline void primaRigaVuotaIn(db::Table &righe)
{
    righe.first();
    while (!righe.eof() && !righe["DESCRIZION"].asString().isEmpty())
        righe.next();
}

template <class Pagina> class EditorFixture : public StartupFixture {
  protected:
    // The program started on 10 March 2026 with `impospe` as the VAT of the costs.
    void avvia(const QString &impospe)
    {
        StartupFixture::SetUp();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        setConfig({{QStringLiteral("IMPOSPE"), impospe}});
        makeConfig();
        std::fill(std::begin(Accum1), std::end(Accum1), 0.0);
        std::fill(std::begin(Accum2), std::end(Accum2), 0.0);
        pannello.resize(1000, 640);
    }
    // A child process the test ends: the program started in `folder`, its dialogs failing it.
    void avviaComeFiglio(const QString &folder)
    {
        avviaProgrammaFiglio(folder);
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
    }
    void TearDown() override
    {
        delete page;
        page = nullptr;
        testata.reset();
        plat::Clock::clearFixed();
        StartupFixture::TearDown();
    }

    // Opens an editor of kind E (its kind of document `modo`) on `tabella` in `pannello`, its header
    // table kept in `tabellaTestata`: a new document, or the row of `numReg`. `imposta` runs before
    // it opens.
    template <class E>
    void apriEditore(E *&editore, std::unique_ptr<db::Table> &tabellaTestata, const QString &tabella,
                     int nuovo, int numReg, const std::function<void(E &)> &imposta = {}, int modo = 0)
    {
        delete editore;
        editore = nullptr;
        tabellaTestata = std::make_unique<db::Table>(&FDB->Database, tabella);
        tabellaTestata->open();
        if (!nuovo) {
            tabellaTestata->setIndexName(QStringLiteral("NUMREG"));
            ASSERT_TRUE(tabellaTestata->findKey(numReg));
        }
        editore = new E(&pannello);
        if (imposta)
            imposta(*editore);
        editore->Apri({tabellaTestata.get(), nuovo != 0, modo}); // set up as the panel shows
        pannello.show();
    }
    // Opens the editor on `tabella`: a new document, or the row of `numReg`.
    void apriSu(const QString &tabella, int modo, int nuovo, int numReg)
    {
        apriEditore<Pagina>(page, testata, tabella, nuovo, numReg, {}, modo);
    }

    void scegliNome(const QString &nome) { scegliNomeSu(page, nome); }
    void perBarcode(const QString &barcode)
    {
        page->LookUpCodice->setText(barcode);
        page->LookUpCodiceInvio();
    }
    void perCodiceQui(const QString &codedue) { perCodiceSu(page, 1, codedue); }
    void cella(int colonna, const QVariant &valore) { cellaSu(page, colonna, valore); }
    void primaRigaVuota() { primaRigaVuotaIn(page->TElementi); }

    // A customer or supplier of `tabella` with what both archives hold and `suoi`.
    void nuovoNome(const QString &tabella, int codice, const QString &nome, const QString &pagamento,
                   const CampiProva &suoi)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        aggiungiRiga(t, {{"CODICE", codice}, {"NOME", nome}, {"PAGAMENTO", pagamento}}, suoi);
    }
    // An article with what every document reads of it and `suoi` (its prices).
    void nuovoArticolo(int codice, const QString &codedue, const QString &barcode, const QString &descrizione,
                       double iva, const CampiProva &suoi)
    {
        db::Table t(&FDB->Database, QStringLiteral("ARTICOLI"));
        t.open();
        aggiungiRiga(t,
                     {{"CODICE", QString::number(codice)},
                      {"NUMREG", codice},
                      {"CODEDUE", codedue},
                      {"BARCODE", barcode},
                      {"DESCRIZION", descrizione},
                      {"IVA", iva},
                      {"MISURA", QStringLiteral("PZ")}},
                     suoi);
    }

    QJsonArray leggi(const QString &tabella)
    {
        return readDbf(dir.file(QStringLiteral("DATI/%1.DBF").arg(tabella)));
    }

  public:
    QWidget pannello;
    std::unique_ptr<db::Table> testata;
    Pagina *page = nullptr;
};
