// One customer's memo pointer past the end of CLIENTI.DBT, as the owner meets it: the customer
// archive shows every customer, an invoice can be made, the owner is told once which table and
// row, and "Verifica" mends the pointer and says which row it mended. Read back by dbfread.
#include "ContiRows.h"
#include "FileBytes.h"
#include "Peers.h"
#include "ProgrammaFixture.h"
#include "app/Archivio.h"
#include "app/Vendita.h"
#include "foundation/accounts/Clienti.h"
#include "sales/editor/Vendpage.h"

#include <QCoreApplication>
#include <QToolButton>

namespace {

class MemoDanneggiato : public ProgrammaFixture {
  protected:
    void prima() override
    {
        for (const char *n : {"1", "2", "3"})
            riga(QStringLiteral("CLIENTI"), {{"CODICE", QLatin1String(n)},
                                             {"NOME", QStringLiteral("CLIENTE %1").arg(QLatin1String(n))},
                                             {"NOTE", QStringLiteral("nota del cliente %1").arg(QLatin1String(n))}});
        // Row 2's pointer past the end of the memo file, the rest untouched, as another program
        // or a cut copy leaves it.
        FDB->Database.close();
        const QString dbf = dir.dati() + QStringLiteral("/CLIENTI.DBF");
        const QString dbt = dir.dati() + QStringLiteral("/CLIENTI.DBT");
        memo = readAll(dbt);
        QByteArray b = readAll(dbf);
        const int headerLength = uchar(b[8]) | uchar(b[9]) << 8;
        const int recordLength = uchar(b[10]) | uchar(b[11]) << 8;
        int offset = 1;
        for (int at = 32; b[at] != '\x0D'; at += 32) {
            if (QByteArray(b.constData() + at) == "NOTE")
                break;
            offset += uchar(b[at + 16]);
        }
        b.replace(headerLength + recordLength + offset, 10, "  99999999");
        writeAll(dbf, b);
        FDB->FDBCreate();
        // Told once, whichever screen reads the table first.
        dialogs.expectError(QStringLiteral("la riga 2 (NOTE) punta al blocco 99999999 oltre la fine"));
    }
    template <class T = QToolButton> T *pulsante(QWidget *w, const char *nome)
    {
        T *b = w->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(b, nullptr) << nome;
        return b;
    }
    int detti(const QString &testo)
    {
        int n = 0;
        for (const auto &s : dialogs.shown())
            n += s.text.contains(testo);
        return n;
    }
    QByteArray memo;
};

} // namespace

TEST_F(MemoDanneggiato, TheTableStaysUsableAndVerificaMendsThePointer)
{
    pulsante(FMain, "pa")->click();
    pulsante(FArchivio, "b12")->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FClienti->isVisible());
    const auto righe = righeGriglia(FClienti->g1);
    ASSERT_EQ(righe.size(), 3u);
    QStringList nomi;
    for (const QStringList &r : righe)
        nomi << r.join(QLatin1Char(' '));
    for (const char *n : {"CLIENTE 1", "CLIENTE 2", "CLIENTE 3"})
        EXPECT_TRUE(nomi.join(QLatin1Char('|')).contains(QLatin1String(n))) << nomi.join(QLatin1Char('|')).toStdString();

    // An invoice can be made: its editor opens on the customers.
    FClienti->hide();
    pulsante(FMain, "pv")->click();
    FVendita->b11->click();
    QCoreApplication::processEvents();
    ASSERT_NE(FVendPage, nullptr);
    EXPECT_TRUE(FVendPage->isVisible());
    FVendPage->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(detti(QStringLiteral("CLIENTI.DBT")), 1) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    // "Verifica" mends the pointer and says which row.
    dialogs.expectConfirm(QStringLiteral("Verifica e Compatta"), true)
        .expectMessage(QStringLiteral("Operazione eseguita con Successo!"));
    FArchivio->SpeedButton12Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.shown().back().text.contains(QStringLiteral("CLIENTI: riga 2 (NOTE)")))
        << dialogs.shown().back().text.toStdString();
    EXPECT_EQ(readAll(dir.dati() + QStringLiteral("/CLIENTI.DBT")).left(memo.size()), memo);

    const auto r = peers::python(QStringLiteral(R"(
import sys, dbfread
for row in dbfread.DBF(sys.argv[1] + '/CLIENTI.DBF'):
    print(int(row['CODICE']), row['NOME'], '|', row['NOTE'])
)"),
                                 {dir.dati()});
    EXPECT_EQ(r.out.toStdString(), "1 CLIENTE 1 | nota del cliente 1\n2 CLIENTE 2 | None\n3 CLIENTE 3 | nota del cliente 3\n")
        << r.err.toStdString();

    // A second "Verifica" finds nothing more to mend, and nothing more is told.
    dialogs.expectConfirm(QStringLiteral("Verifica e Compatta"), true)
        .expectMessage(QStringLiteral("Operazione eseguita con Successo!"));
    FArchivio->SpeedButton12Click();
    EXPECT_FALSE(dialogs.shown().back().text.contains(QStringLiteral("riga")));
    EXPECT_EQ(detti(QStringLiteral("CLIENTI.DBT")), 1);
}
