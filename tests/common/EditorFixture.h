#pragma once

// A document editor (sales or purchases) on a header table in a fresh program folder: the set-up
// both editors' tests share, the opening as the menus and archives do it, and the ways a user
// enters lines (barcode, user code, a cell typed).

#include "Children.h"
#include "FormInput.h"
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
#include <memory>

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

    // Opens the editor on `tabella`: a new document, or the row of `numReg`.
    void apriSu(const QString &tabella, int modo, int nuovo, int numReg)
    {
        delete page;
        page = nullptr;
        testata = std::make_unique<db::Table>(&FDB->Database, tabella);
        testata->open();
        if (!nuovo) {
            testata->setIndexName(QStringLiteral("NUMREG"));
            ASSERT_TRUE(testata->findKey(numReg));
        }
        page = new Pagina(&pannello);
        page->Testata = testata.get();
        page->Modo = modo;
        page->Nuovo = nuovo;
        page->resize(pannello.size());
        pannello.show();
        page->show();
    }

    // The customer or supplier chosen in the combo as a user does.
    void scegliNome(const QString &nome)
    {
        const int i = page->DBCliente->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        page->DBCliente->setCurrentIndex(i);
        emit page->DBCliente->activated(i);
    }
    void perBarcode(const QString &barcode)
    {
        page->LookUpCodice->setText(barcode);
        page->LookUpCodiceInvio();
    }
    // The article of `codedue` chosen in the user-code list of the current row.
    void perCodiceQui(const QString &codedue)
    {
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(page->TElementi.recNo() - 1, 1));
        ASSERT_TRUE(page->LookCodedue->isVisible());
        const int i = page->LookCodedue->findText(codedue);
        ASSERT_GE(i, 0);
        page->LookCodedue->setCurrentIndex(i);
        emit page->LookCodedue->activated(i);
    }
    // Types a value into a cell of the current row as the grid's editor does.
    void cella(int colonna, const QVariant &valore)
    {
        QAbstractItemModel *m = page->gvendita->model();
        ASSERT_TRUE(m->setData(m->index(page->TElementi.recNo() - 1, colonna), valore, Qt::EditRole));
    }
    // Moves to the first row whose description is empty.
    void primaRigaVuota()
    {
        page->TElementi.first();
        while (!page->TElementi.eof() && !page->TElementi["DESCRIZION"].asString().isEmpty())
            page->TElementi.next();
    }

    // A customer or supplier row begun with what both archives hold; the caller adds its own
    // columns and posts it.
    static void nuovoNome(db::Table &t, int codice, const QString &nome, const QString &pagamento)
    {
        t.append();
        t["CODICE"].setInteger(codice);
        t["NOME"].setString(nome);
        t["PAGAMENTO"].setString(pagamento);
    }
    // An article row begun with what every document reads of it; the caller adds its prices and
    // posts it.
    static void nuovoArticolo(db::Table &t, int codice, const QString &codedue, const QString &barcode,
                              const QString &descrizione, double iva)
    {
        t.append();
        t["CODICE"].setString(QString::number(codice));
        t["NUMREG"].setInteger(codice);
        t["CODEDUE"].setString(codedue);
        t["BARCODE"].setString(barcode);
        t["DESCRIZION"].setString(descrizione);
        t["IVA"].setFloat(iva);
        t["MISURA"].setString(QStringLiteral("PZ"));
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
