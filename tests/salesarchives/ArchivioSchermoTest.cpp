// The archive screen at 800 x 600 as the owner meets it: its totals under their columns whatever
// their size, its filters with room for the customer, the dates of "Dal... Al..." close to their
// captions, and the keyboard: Enter opens the selected row, Esc leaves, every button has a key.
#include "AltroProgramma.h"
#include "ArchiviFixture.h"
#include "GridFit.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "platform/Tasti.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace {

class ArchivioSchermo : public ArchiviFixture {
  protected:
    // Where a widget lies across the archive, in the archive's pixels.
    std::pair<int, int> orizzontale(const QWidget *w) const
    {
        const int x = w->mapTo(archivio, QPoint(0, 0)).x();
        return {x, x + w->width()};
    }
    std::pair<int, int> colonna(int c) const
    {
        const int x = archivio->g1->viewport()->mapTo(archivio, QPoint(archivio->g1->columnViewportPosition(c), 0)).x();
        return {x, x + archivio->g1->columnWidth(c)};
    }
    int colonnaDi(const QString &campo) const
    {
        const auto &colonne = archivio->membro().colonne;
        for (size_t i = 0; i < colonne.size(); ++i)
            if (colonne[i].campo == campo)
                return int(i);
        return -1;
    }
};

} // namespace

// Ten years of large invoices: each total shows whole and stands under its own column, and every
// column stays in view at 800 pixels.
TEST_F(ArchivioSchermo, LargeTotalsStandWholeUnderTheirColumns)
{
    for (int i = 0; i < 40; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 1, i + 1, QString(), QStringLiteral("F"), 1, QStringLiteral("ALFA SRL"),
                            QStringLiteral("10/01/2026"), 9999999.99, 1803278.67, 8888888.88));
    FConfig->VisUtile->setChecked(true);
    pannello.resize(800, 600);
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->pt->text(), FormatImporto(false, 399999999.6));
    const struct {
        QLabel *pannello;
        const char *campo;
    } voci[] = {{archivio->pi, "IMPONIBILE"}, {archivio->pv, "IMPOSTA"}, {archivio->pt, "TOTALE"}, {archivio->pu, "UTILE"}};
    for (const auto &v : voci) {
        SCOPED_TRACE(v.campo);
        ASSERT_TRUE(v.pannello->isVisible());
        const int c = colonnaDi(QLatin1String(v.campo));
        ASSERT_GE(c, 0);
        EXPECT_EQ(orizzontale(v.pannello), colonna(c));
        EXPECT_GE(v.pannello->contentsRect().width() - 2 * v.pannello->margin(),
                  QFontMetrics(v.pannello->font()).horizontalAdvance(v.pannello->text()));
    }
    EXPECT_LE(archivio->g1->horizontalHeader()->length(), archivio->g1->viewport()->width());
}

// Ten years of invoices to customers whose names differ only at their end, with the profit
// shown: at 800 pixels the customer's column keeps room to tell them apart and the date stays
// whole; the amounts give way, their totals and wide figures whole in a smaller type, under
// their columns and every column in view.
TEST_F(ArchivioSchermo, NamesAndDatesKeepTheirRoomBeforeTheAmounts)
{
    for (int i = 0; i < 40; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 1, i + 1, QString(), QStringLiteral("F"), 1 + i % 2,
                            i % 2 ? QStringLiteral("D'ANGELIS LUIGI") : QStringLiteral("D'ANGELIS MARIO"),
                            QStringLiteral("10/01/2026"), 9999999.99, 1803278.67, 8888888.88, 0, {},
                            QStringLiteral("RIMESSA DIRETTA")));
    FConfig->VisUtile->setChecked(true);
    pannello.resize(800, 600);
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->pt->text(), FormatImporto(false, 399999999.6));
    plat::DBGrid *g = archivio->g1;
    ASSERT_EQ(g->model()->rowCount(), 40);
    const int cliente = colonnaDi(QStringLiteral("CLIENTE")), data = colonnaDi(QStringLiteral("DATAFAT"));
    for (int riga = 0; riga < 2; ++riga) {
        EXPECT_LE(SpazioCella(g, riga, cliente), g->columnWidth(cliente))
            << g->cellText(riga, cliente).toStdString();
        EXPECT_LE(SpazioCella(g, riga, data), g->columnWidth(data));
        for (const char *campo : {"IMPONIBILE", "IMPOSTA", "TOTALE", "UTILE"}) {
            const int c = colonnaDi(QLatin1String(campo));
            EXPECT_LE(SpazioCella(g, riga, c), g->columnWidth(c)) << campo;
        }
    }
    for (QLabel *p : {archivio->pi, archivio->pv, archivio->pt, archivio->pu}) {
        ASSERT_TRUE(p->isVisible());
        EXPECT_GE(p->contentsRect().width() - 2 * p->margin(),
                  QFontMetrics(p->font()).horizontalAdvance(p->text()))
            << p->objectName().toStdString();
    }
    EXPECT_LE(FineColonne(g), g->viewport()->width());
    TitoliInteri(g);
}

// "Dal... Al..." chosen at 800 pixels: the customer combo keeps room for a name, and the dates stay
// whole inside the screen.
TEST_F(ArchivioSchermo, TheDatesLeaveTheCustomerComboItsRoom)
{
    pannello.resize(800, 600);
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(archivio->PData->isVisible());
    EXPECT_GE(archivio->CCliente->width(), 200);
    for (const QWidget *w : {static_cast<QWidget *>(archivio->dal), static_cast<QWidget *>(archivio->al)}) {
        EXPECT_GE(orizzontale(w).first, 0);
        EXPECT_LE(orizzontale(w).second, archivio->width());
    }
}

// In the counter-sale archive, which has only the period, the dates stand beside their captions
// instead of across the screen.
TEST_F(ArchivioSchermo, TheCounterSaleDatesStayByTheirCaptions)
{
    pannello.resize(800, 600);
    apri(MembroBanco());
    archivio->cdata->setCurrentIndex(3);
    QCoreApplication::processEvents();
    ASSERT_TRUE(archivio->PData->isVisible());
    EXPECT_LE(archivio->PData->width(), archivio->PData->sizeHint().width());
    EXPECT_LE(orizzontale(archivio->al).second - orizzontale(archivio->dal).first,
              archivio->dal->width() + archivio->al->width() + 80);
}

// Enter on a row of the list opens it, as a double click does; Esc leaves the archive as Uscita.
TEST_F(ArchivioSchermo, EnterOpensTheSelectedRowAndEscLeaves)
{
    documento(QStringLiteral("VENDITE"), Documento(1, 7, QString(), QStringLiteral("F"), 1,
                                                   QStringLiteral("ALFA SRL"), QStringLiteral("10/01/2026"),
                                                   122, 22, 10));
    documento(QStringLiteral("VENDITE"), Documento(2, 8, QString(), QStringLiteral("F"), 2,
                                                   QStringLiteral("BETA SNC"), QStringLiteral("11/01/2026"),
                                                   244, 44, 20));
    MembroArchivio m = MembroFatture();
    int aperto = -1;
    m.apriEditor = [&aperto](TFArchivioBrowser &a, bool nuovo) {
        aperto = nuovo ? 0 : a.TTable.fieldByName("NUMFAT").asInteger();
    };
    pannello.resize(800, 600);
    apri(std::move(m));
    archivio->g1->setFocus();
    QTest::keyClick(archivio->g1, Qt::Key_Down);
    QTest::keyClick(archivio->g1, Qt::Key_Return);
    EXPECT_EQ(aperto, 8);

    // The buttons are reached by Tab and by their own letter.
    for (QToolButton *b : {archivio->BNuovo, archivio->BModifica, archivio->BElimina, archivio->BUscita}) {
        EXPECT_NE(b->focusPolicy() & Qt::TabFocus, 0) << b->text().toStdString();
        EXPECT_FALSE(plat::Acceleratore(b->text()).isNull()) << b->text().toStdString();
    }
    pannello.activateWindow(); // a letter works in the window that has the keyboard
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &pannello);
    // Alt and the letter press the button (its release follows on the button's own timer).
    QTest::keyClick(archivio->g1, Qt::Key(plat::Acceleratore(archivio->BNuovo->text()).unicode()), Qt::AltModifier);
    EXPECT_TRUE(archivio->BNuovo->isDown());

    QTest::keyClick(archivio->g1, Qt::Key_Escape);
    EXPECT_TRUE(archivio->isHidden());
    EXPECT_FALSE(archivio->TTable.active());
}

// Another program writes a new total into an invoice of the open archive (a row changed in place):
// at the owner's next click the owner is told, the grid shows the new figure and the total under
// it follows, instead of the sum of the rows read before.
TEST_F(ArchivioSchermo, TotalsFollowAnInvoiceAnotherProgramChanged)
{
    const double totali[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 1, i + 1, QString(), QStringLiteral("F"), 1, QStringLiteral("ALFA SRL"),
                            QStringLiteral("1%1/01/2026").arg(i), totali[i], totali[i] * 0.18, 0));
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->TTable.recordCount(), 3);
    ASSERT_EQ(archivio->pt->text(), QStringLiteral("600,00"));

    // As the other program does: the bytes of the second row's TOTALE, read from the file's own
    // column list, and a time of last write of its own.
    const QString vendite = dir.dati() + QStringLiteral("/VENDITE.DBF");
    {
        QFile f(vendite);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray testa = f.read(32);
        const int lunghezzaTesta = uchar(testa[8]) | uchar(testa[9]) << 8;
        const int lunghezzaRiga = uchar(testa[10]) | uchar(testa[11]) << 8;
        int posizione = 1, larghezza = 0;
        for (int c = 32; c + 32 <= lunghezzaTesta && larghezza == 0; c += 32) {
            ASSERT_TRUE(f.seek(c));
            const QByteArray campo = f.read(32);
            if (campo[0] == '\r')
                break;
            if (QByteArray(campo.constData()).left(11) == "TOTALE")
                larghezza = uchar(campo[16]);
            else
                posizione += uchar(campo[16]);
        }
        ASSERT_GT(larghezza, 0);
        ASSERT_TRUE(f.seek(qint64(lunghezzaTesta) + lunghezzaRiga + posizione));
        f.write(QByteArray("999.00").rightJustified(larghezza, ' '));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(2), QFileDevice::FileModificationTime));
    }
    dialogs.expectError(QStringLiteral("VENDITE.DBF è stato cambiato da un altro programma: il programma lo ha letto "
                                       "di nuovo com'è ora; controllare i dati mostrati."));
    plat::DBGrid *g = archivio->g1;
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(2, 1)).center());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.pending(), 0);
    const int totale = colonnaDi(QStringLiteral("TOTALE"));
    ASSERT_GE(totale, 0);
    QStringList mostrati;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        mostrati << g->cellText(r, totale);
    EXPECT_TRUE(mostrati.contains(QStringLiteral("999,00"))) << mostrati.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(archivio->pt->text(), QStringLiteral("1.399,00"));
}

// Another customer chosen whose invoices and totals are wider than the last one's: each column
// takes its new width once, with its rows and the total under it together, so the columns and
// the panels under them do not move twice for one choice.
TEST_F(ArchivioSchermo, AnotherCustomerMovesEachColumnOnce)
{
    documento(QStringLiteral("VENDITE"), Documento(1, 1, QString(), QStringLiteral("F"), 1, QStringLiteral("ALFA SRL"),
                                                   QStringLiteral("10/01/2026"), 10, 1.8, 1));
    for (int i = 0; i < 2; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 2, i + 2, QString(), QStringLiteral("F"), 2, QStringLiteral("BETA SNC"),
                            QStringLiteral("1%1/02/2026").arg(i), 5000000, 901639.34, 400000));
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    archivio->CCliente->setCurrentIndex(archivio->CCliente->findData(qint64(1)));
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->TTable.recordCount(), 1);
    const int totale = colonnaDi(QStringLiteral("TOTALE"));
    ASSERT_GE(totale, 0);
    const int prima = archivio->g1->columnWidth(totale);
    std::map<int, int> mosse;
    QObject::connect(archivio->g1->horizontalHeader(), &QHeaderView::sectionResized, archivio,
                     [&mosse](int colonna, int, int) { ++mosse[colonna]; });
    archivio->CCliente->setCurrentIndex(archivio->CCliente->findData(qint64(2)));
    QCoreApplication::processEvents();
    ASSERT_EQ(archivio->TTable.recordCount(), 2);
    ASSERT_EQ(archivio->pt->text(), QStringLiteral("10.000.000,00"));
    EXPECT_GT(archivio->g1->columnWidth(totale), prima);
    for (const auto &[colonna, volte] : mosse)
        EXPECT_EQ(volte, 1) << archivio->membro().colonne[size_t(colonna)].titolo.toStdString();
    EXPECT_EQ(orizzontale(archivio->pt), colonna(totale));
    EXPECT_GE(archivio->pt->contentsRect().width() - 2 * archivio->pt->margin(),
              QFontMetrics(archivio->pt->font()).horizontalAdvance(archivio->pt->text()));
}

// The owner goes back to a customer after another program changed his invoices while another
// customer was shown: an invoice moved to that other customer and a new total. Chosen again by
// the keyboard, the list and the totals are the file as it is now, as python3-dbfread sums it,
// not the rows and figures of the first choice.
TEST_F(ArchivioSchermo, ACustomerChosenAgainShowsWhatAnotherProgramChanged)
{
    const double totali[] = {100, 200, 300};
    for (int i = 0; i < 3; ++i)
        documento(QStringLiteral("VENDITE"),
                  Documento(i + 1, i + 1, QString(), QStringLiteral("F"), i < 2 ? 1 : 2,
                            i < 2 ? QStringLiteral("ALFA SRL") : QStringLiteral("BETA SNC"),
                            QStringLiteral("1%1/01/2026").arg(i), totali[i], totali[i] * 0.18, 0));
    apri(MembroFatture());
    archivio->cdata->setCurrentIndex(0);
    QComboBox *clienti = archivio->CCliente;
    clienti->setFocus();
    const auto scegli = [&](qint64 codice) {
        const int dove = clienti->findData(codice);
        ASSERT_GT(dove, 0);
        while (clienti->currentIndex() != dove)
            QTest::keyClick(clienti, clienti->currentIndex() < dove ? Qt::Key_Down : Qt::Key_Up);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    const QString vendite = dir.dati() + QStringLiteral("/VENDITE.DBF");
    const int totale = colonnaDi(QStringLiteral("TOTALE"));
    ASSERT_GE(totale, 0);
    // What the screen shows against the file: the rows' totals, their sum and the tax's.
    const auto comeIlFile = [&](int cliente) {
        const std::vector<double> attese = altro::somme(
            vendite, QStringLiteral("mie = [r for r in rows if str(r['NUMCLI']).strip() == '%1' and r['TIPO'] != 'N']\n"
                                    "figure = [len(mie), sum(n(r['TOTALE']) for r in mie), "
                                    "sum(n(r['IMPOSTA']) for r in mie)] + sorted(n(r['TOTALE']) for r in mie)")
                         .arg(cliente));
        ASSERT_GE(attese.size(), 3u);
        plat::DBGrid *g = archivio->g1;
        ASSERT_EQ(g->model()->rowCount(), int(attese[0]));
        std::vector<double> righe;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            righe.push_back(altro::numero(g->cellText(r, totale)));
        std::sort(righe.begin(), righe.end());
        EXPECT_EQ(righe, std::vector<double>(attese.begin() + 3, attese.end()));
        EXPECT_DOUBLE_EQ(altro::numero(archivio->pt->text()), attese[1]);
        EXPECT_DOUBLE_EQ(altro::numero(archivio->pv->text()), attese[2]);
    };
    scegli(1);
    comeIlFile(1);
    ASSERT_EQ(archivio->pt->text(), QStringLiteral("300,00"));
    scegli(2);
    comeIlFile(2);
    scegli(1);
    scegli(2);

    // The second invoice goes to BETA, the first one's total becomes 150.
    altro::scrivi(vendite, altro::Scrittura{{{1, {{QStringLiteral("NUMCLI"), QStringLiteral("2")}}},
                                             {0, {{QStringLiteral("TOTALE"), QStringLiteral("150")}}}}});
    dialogs.expectError(QStringLiteral("VENDITE.DBF è stato cambiato da un altro programma: il programma lo ha letto "
                                       "di nuovo com'è ora; controllare i dati mostrati."));
    scegli(1);
    EXPECT_EQ(dialogs.pending(), 0);
    comeIlFile(1);
    EXPECT_EQ(archivio->pt->text(), QStringLiteral("150,00"));
    scegli(2);
    comeIlFile(2);
    EXPECT_EQ(archivio->pt->text(), QStringLiteral("500,00"));
}

// Opened (the first time and again after "Uscita"), the list is given the grid once its rows are
// chosen: this year's, never every document of the archive on the way, so ten years are not
// gathered and measured for nothing before the first paint. The rows shown and their total are
// the file's, as python3-dbfread reads it.
TEST_F(ArchivioSchermo, TheGridIsGivenOnlyThisYearsRows)
{
    const struct {
        const char *tabella;
        MembroArchivio (*membro)();
        const char *tipo;
    } casi[] = {{"VENDITE", MembroFatture, "F"}, {"BOLLE", MembroBolle, ""}};
    for (const auto &caso : casi) {
        SCOPED_TRACE(caso.tabella);
        const QString tabella = QLatin1String(caso.tabella);
        const char *const date[] = {"10/01/2024", "11/06/2024", "12/02/2025", "13/12/2025", "14/01/2026",
                                    "15/03/2026"};
        for (int i = 0; i < 6; ++i)
            documento(tabella, Documento(i + 1, i + 1, QString(), QLatin1String(caso.tipo), 1,
                                         QStringLiteral("ALFA SRL"), QLatin1String(date[i]), 100 * (i + 1), 18, 1));
        int quest = 0;
        double totale = 0;
        for (const QJsonValue &v : leggi(tabella)) {
            const QJsonObject r = v.toObject();
            if (r[QStringLiteral("MYDATA")].toString().startsWith(QLatin1String("2026"))) {
                ++quest;
                totale += r[QStringLiteral("TOTALE")].toDouble();
            }
        }
        ASSERT_EQ(quest, 2);
        pannello.show();
        archivio = new TFArchivioBrowser(caso.membro(), &pannello); // shown below
        archivio->setGeometry(0, 0, pannello.width(), pannello.height());
        ASSERT_FALSE(archivio->isVisible());
        for (int volta = 0; volta < 2; ++volta) {
            SCOPED_TRACE(volta);
            if (volta == 1) {
                archivio->BUscitaClick();
                QCoreApplication::processEvents();
            }
            std::vector<int> righe; // the grid's rows at each new set of rows
            const auto conta = QObject::connect(archivio->g1->model(), &QAbstractItemModel::modelReset, archivio,
                                                [&] { righe.push_back(archivio->g1->model()->rowCount()); });
            archivio->show();
            QCoreApplication::processEvents();
            QObject::disconnect(conta);
            ASSERT_EQ(archivio->g1->model()->rowCount(), quest);
            EXPECT_DOUBLE_EQ(altro::numero(archivio->pt->text()), totale);
            ASSERT_FALSE(righe.empty());
            for (const int n : righe)
                EXPECT_TRUE(n == 0 || n == quest) << n;
        }
        delete archivio;
        archivio = nullptr;
    }
}

// The customer box holds every customer of CLIENTI with its code, as python3-dbfread reads the
// table, put in at once (one insertion for the names, not one per name, each telling the box and
// its list); shown again after "Uscita", it holds them again and the customer chosen stays.
TEST_F(ArchivioSchermo, TheCustomerBoxTakesItsNamesAtOnce)
{
    {
        db::Table t(&FDB->Database, QStringLiteral("CLIENTI"));
        t.open();
        t.append();
        t["CODICE"].setInteger(7);
        t["NOME"].setString(QStringLiteral("ÀNCORA & FIGLI"));
        t.post();
    }
    QStringList attese;
    for (const QJsonValue &v : leggi(QStringLiteral("CLIENTI"))) {
        const QJsonObject r = v.toObject();
        attese << r[QStringLiteral("NOME")].toString() + QLatin1Char('=') +
                      QString::number(r[QStringLiteral("CODICE")].toDouble());
    }
    attese.sort();
    ASSERT_EQ(attese.size(), 5);
    pannello.show();
    archivio = new TFArchivioBrowser(MembroFatture(), &pannello); // shown below
    archivio->setGeometry(0, 0, pannello.width(), pannello.height());
    ASSERT_FALSE(archivio->isVisible());
    QComboBox *clienti = archivio->CCliente;
    ASSERT_NE(clienti, nullptr);
    int inserimenti = 0;
    QObject::connect(clienti->model(), &QAbstractItemModel::rowsInserted, archivio, [&] { ++inserimenti; });
    const auto voci = [&] {
        QStringList v;
        for (int i = 1; i < clienti->count(); ++i)
            v << clienti->itemText(i) + QLatin1Char('=') + QString::number(clienti->itemData(i).toLongLong());
        v.sort();
        return v;
    };
    archivio->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(clienti->itemText(0), QString());
    EXPECT_EQ(voci(), attese);
    EXPECT_LE(inserimenti, 2); // the blank choice and the names
    clienti->setCurrentIndex(clienti->findData(qint64(2)));
    QCoreApplication::processEvents();
    archivio->BUscitaClick();
    inserimenti = 0;
    archivio->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(voci(), attese);
    EXPECT_LE(inserimenti, 2);
    EXPECT_EQ(clienti->currentData().toLongLong(), 2);
    EXPECT_EQ(clienti->currentText(), QStringLiteral("BETA SNC"));
}
