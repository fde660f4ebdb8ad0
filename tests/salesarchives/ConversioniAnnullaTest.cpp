// A conversion taken back: its editor left without saving, a write to its tables meanwhile, the
// take-back ended at any step, and a conversion left open by a killed program taken back at the
// next start; saved in its editor it stays.
#include "ConversioniFixture.h"

namespace {

// From the archive: the invoice opens in its editor without its cancel button; left without a
// save, the lines go, the order loses its mark and the stock is as before.
TEST_F(Conversioni, LeavingTheEditorWithoutSavingTakesTheConversionBack)
{
    const struct {
        const char *pulsante;
        const char *domanda;
        const char *righe;
    } casi[] = {
        {"SpeedButton2", "Convertire l'Ordine Nr 15/A in Fattura?", "ARCART_V"},
        {"SpeedButton5", "Convertire l'Ordine Nr 15/A in Doc. di trasporto?", "ARCART_B"},
        {"bbanco", "Convertire l'Ordine Nr 15 in Vendita al banco?", "ARCART_D"},
        {"RxSpeedButton1", "Convertire l'Ordine Nr 15 in Ricevuta Fiscale?", "ARCART_F"},
    };
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    const double primaScarico = scaricato(7);
    for (const auto &c : casi) {
        SCOPED_TRACE(c.pulsante);
        const QJsonArray ordiniPrima = leggi(QStringLiteral("ORDINICL"));
        const QJsonArray righePrima = leggi(QLatin1String(c.righe));
        const QJsonArray contatoriPrima = leggi(QStringLiteral("COUNTERS"));
        dialogs.expectConfirm(QLatin1String(c.domanda), true);
        archivio->findChild<QToolButton *>(QLatin1String(c.pulsante))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_TRUE(ConversioneAperta::inCorso());
        // Not the owner's document yet: backup, restore and verification wait for it.
        EXPECT_TRUE(EditorRegistry::anyUnsaved());
        EXPECT_EQ(leggi(ConversioniSospese::nomeTabella()).size(), 1);
        EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                        .toObject()[QStringLiteral("PAGATO")]
                        .toBool());
        EXPECT_DOUBLE_EQ(scaricato(7), primaScarico + 2.5);
        EXPECT_EQ(archivio->g1->model()->index(0, 4).data().toString(), QStringLiteral("Si"));
        if (QLatin1String(c.righe) == QLatin1String("ARCART_V") ||
            QLatin1String(c.righe) == QLatin1String("ARCART_B")) {
            ASSERT_TRUE(FVendPage && FVendPage->isVisible() && FVendPage->Aperto());
            EXPECT_FALSE(FVendPage->BUscita->isEnabled());
            FVendPage->BUscitaClick(); // what leaving the editor runs
        } else {
            TFBanco *e = QLatin1String(c.righe) == QLatin1String("ARCART_D") ? FBanco : FRicepage;
            ASSERT_TRUE(e && e->isVisible() && e->Aperto());
            EXPECT_FALSE(e->bannulla->isEnabled());
            e->bannullaClick();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        EXPECT_FALSE(EditorRegistry::anyUnsaved());
        EXPECT_TRUE(leggi(ConversioniSospese::nomeTabella()).isEmpty());
        EXPECT_EQ(leggi(QStringLiteral("ORDINICL")), ordiniPrima);
        EXPECT_EQ(leggi(QLatin1String(c.righe)), righePrima);
        EXPECT_EQ(leggi(QStringLiteral("COUNTERS")), contatoriPrima);
        EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
        EXPECT_EQ(archivio->g1->model()->index(0, 4).data().toString(), QString());
        EXPECT_FALSE(giornaleRimasto());
    }
}

// Each conversion from its archive, its editor left without a save: every table file byte for
// byte as before. Only the editors' own work table, refilled each time an editor opens, moves.
TEST_F(Conversioni, LeavingEachEditorUnsavedLeavesEveryFileAsBefore)
{
    const struct {
        bool preventivi;
        const char *pulsante;
        const char *domanda;
    } casi[] = {
        {false, "SpeedButton2", "Convertire l'Ordine Nr 15/A in Fattura?"},
        {false, "SpeedButton5", "Convertire l'Ordine Nr 15/A in Doc. di trasporto?"},
        {false, "bbanco", "Convertire l'Ordine Nr 15 in Vendita al banco?"},
        {false, "RxSpeedButton1", "Convertire l'Ordine Nr 15 in Ricevuta Fiscale?"},
        {true, "SpeedButton2", "Convertire il preventivo Nr 4 in Conferma d'Ordine?"},
        {true, "bduplica", "Duplicare il preventivo Nr 4"},
    };
    const auto tabelle = [this] {
        auto f = fotografia();
        f.erase(QStringLiteral("ELEMENTI.DBF"));
        return f;
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.domanda);
        apri(c.preventivi ? MembroPreventivi() : MembroOrdiniClienti());
        archivio->cdata->setCurrentIndex(0);
        ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), c.preventivi ? 30 : 40));
        const auto prima = tabelle();
        dialogs.expectConfirm(QLatin1String(c.domanda), true);
        archivio->findChild<QToolButton *>(QLatin1String(c.pulsante))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_TRUE(ConversioneAperta::inCorso());
        EXPECT_FALSE(tabelle() == prima);
        if (FVendPage && FVendPage->isVisible()) {
            FVendPage->BUscitaClick();
        } else {
            TFBanco *e = FBanco && FBanco->isVisible() ? FBanco : FRicepage;
            ASSERT_TRUE(e && e->isVisible() && e->Aperto());
            e->bannullaClick();
        }
        QCoreApplication::processEvents();
        EXPECT_FALSE(ConversioneAperta::inCorso());
        const auto dopo = tabelle();
        for (const auto &[nome, byte] : prima)
            EXPECT_TRUE(dopo.count(nome) && dopo.at(nome) == byte) << nome.toStdString();
        EXPECT_EQ(dopo.size(), prima.size());
        EXPECT_FALSE(giornaleRimasto());
    }
}

// A write to a table the conversion wrote, between the conversion and leaving its editor: the
// files cannot be put back as they were, so the conversion is removed row by row and the other
// write kept.
TEST_F(Conversioni, AWriteSinceTheConversionFallsBackToRemovingIt)
{
    const struct {
        const char *nome;
        std::function<void()> scrivi;
        double pagamento; // what the other write leaves in invoice 41's PRATA1
        int contatore;
    } casi[] = {
        {"another cursor edits an invoice",
         [] {
             db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
             t.open();
             ASSERT_TRUE(t.findKey(50));
             t.edit();
             t["PRATA1"].setFloat(7.5);
             t.post();
         },
         7.5, 60},
        {"another save takes a registration number",
         [] { EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1), 62); }, 0, 62},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const auto prima = fotografia();
        const Conversione conv = Converti(FDB->Database, 40, Destinazione::Fattura);
        ASSERT_TRUE(conv.salvataggio);
        c.scrivi();
        AnnullaConversione(FDB->Database, conv);
        EXPECT_FALSE(fotografia() == prima);
        EXPECT_FALSE(giornaleRimasto());
        const QJsonArray fatture = leggi(QStringLiteral("VENDITE"));
        ASSERT_EQ(fatture.size(), 1);
        EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMREG")].toInt(), 50);
        EXPECT_EQ(fatture[0].toObject()[QStringLiteral("PRATA1")].toDouble(), c.pagamento);
        EXPECT_TRUE(leggi(QStringLiteral("ARCART_V")).isEmpty());
        EXPECT_FALSE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                         .toObject()[QStringLiteral("PAGATO")]
                         .toBool());
        EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()[QStringLiteral("VENDITE")].toInt(),
                  c.contatore);
        // The next case starts from the tables as they are now.
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"), QStringLiteral("NUMREG"));
        t.open();
        ASSERT_TRUE(t.findKey(50));
        t.edit();
        t["PRATA1"].setFloat(0);
        t.post();
        db::Table k(&FDB->Database, QStringLiteral("COUNTERS"));
        k.open();
        k.edit();
        k["VENDITE"].setInteger(60);
        k.post();
    }
}

// The take-back of each conversion ended on the spot at each of its steps, in a copy of this
// process made by fork(): the next opening leaves the conversion whole or every file as before
// it, never in between, and once taken back it stays so at every later step.
TEST_F(Conversioni, TakingBackEndedAtAnyStepLeavesTheConversionOrNothing)
{
    const std::pair<Destinazione, int> casi[] = {
        {Destinazione::Fattura, 40},        {Destinazione::Ddt, 40},
        {Destinazione::Banco, 40},          {Destinazione::Ricevuta, 40},
        {Destinazione::ConfermaOrdine, 30}, {Destinazione::CopiaPreventivo, 30}};
    const auto prima = fotografia();
    const auto ripristina = [&] {
        FDB->Database.close();
        QDir d(dir.dati());
        for (const QString &nome : d.entryList(QDir::Files))
            if (!prima.count(nome))
                QFile::remove(d.filePath(nome));
        for (const auto &[nome, byte] : prima)
            writeAll(d.filePath(nome), byte);
    };
    for (const auto &[d, origine] : casi) {
        SCOPED_TRACE(TestataDestinazione(d).toStdString());
        const QString testata = TestataDestinazione(d);
        const QString righe = RigheDestinazione(d);
        std::map<QString, QByteArray> convertita;
        bool annullata = false;
        for (long k = 1;; ++k) {
            SCOPED_TRACE(k);
            ripristina();
            const Conversione c = Converti(FDB->Database, origine, d);
            ASSERT_TRUE(c.salvataggio);
            convertita = fotografia();
            std::fflush(nullptr);
            const pid_t pid = ::fork();
            if (pid == 0) {
                db::faults::arm(k, db::faults::Mode::Exit);
                try {
                    AnnullaConversione(FDB->Database, c);
                } catch (...) {
                    ::_exit(3);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            ASSERT_TRUE(WIFEXITED(status));
            const int codice = WEXITSTATUS(status);
            ASSERT_TRUE(codice == 77 || codice == 0) << codice;
            FDB->Database.close();
            {
                db::Database db(dir.dati());
                db.open(); // rolls back what the ended take-back left
            }
            EXPECT_FALSE(giornaleRimasto());
            const auto ora = fotografia();
            if (ora == prima) {
                annullata = true;
            } else {
                EXPECT_FALSE(annullata) << "back to converted after the take-back";
                EXPECT_TRUE(ora == convertita);
            }
            if (codice == 0)
                break;
            ASSERT_LT(k, 300);
        }
        EXPECT_TRUE(annullata);
        // The two outcomes as an independent reader sees them: the conversion whole, or nothing.
        const int nuovi = int(dove(leggi(righe), "NUMREG", 61).size());
        EXPECT_EQ(dove(leggi(testata), "NUMREG", 61).size(), 0);
        EXPECT_EQ(nuovi, 0);
        const QDir dati(dir.dati());
        for (const auto &[nome, byte] : convertita)
            writeAll(dati.filePath(nome), byte);
        EXPECT_EQ(dove(leggi(testata), "NUMREG", 61).size(), 1);
        const bool preventivo = d == Destinazione::ConfermaOrdine || d == Destinazione::CopiaPreventivo;
        EXPECT_EQ(dove(leggi(righe), "NUMREG", 61).size(), preventivo ? 2 : 3);
    }
    ripristina();
}

TEST_F(Conversioni, SavingInTheEditorKeepsTheConvertedInvoice)
{
    apri(MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    ASSERT_TRUE(archivio->TTable.locate(QStringLiteral("NUMREG"), 40));
    dialogs.expectConfirm(QStringLiteral("in Fattura?"), true);
    archivio->findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCoreApplication::processEvents();
    ASSERT_TRUE(FVendPage && FVendPage->Aperto());
    FVendPage->BSalvaClick();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Convertire l'Ordine Nr 15/A in Fattura?")});
    EXPECT_FALSE(ConversioneAperta::inCorso());
    EXPECT_FALSE(EditorRegistry::anyUnsaved());
    EXPECT_TRUE(leggi(ConversioniSospese::nomeTabella()).isEmpty());
    const QJsonArray fatture = dove(leggi(QStringLiteral("VENDITE")), "NUMREG", 61);
    ASSERT_EQ(fatture.size(), 1);
    EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 42);
    EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMANNO")].toDouble(), 2026100042.0);
    EXPECT_EQ(dove(leggi(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
    EXPECT_TRUE(dove(leggi(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                    .toObject()[QStringLiteral("PAGATO")]
                    .toBool());
}

namespace {

// Run only as the child of the test below: on the program folder it is given, a conversion from
// its archive, the editor left open (or saved first), then the process killed on the spot.
class ConversioneUccisaChild : public Conversioni {
  protected:
    void SetUp() override
    {
        const QString cartella = QString::fromLocal8Bit(qgetenv("ZEST_CONV_FOLDER"));
        if (cartella.isEmpty())
            GTEST_SKIP() << "runs only as the child of the conversion killed with its editor open";
        PathProgramma = cartella;
        dialogs.setFailureHandler(childFailed);
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
        plat::Clock::setFixed(QDateTime(QDate(2026, 3, 10), QTime(9, 30)));
        makeConfig();
        pannello.resize(1000, 640);
        DecDet = 2;
        DecTot = 2;
    }
};

} // namespace

TEST_F(ConversioneUccisaChild, Run)
{
    const bool preventivi = qgetenv("ZEST_CONV_ARCHIVIO") == "preventivi";
    apri(preventivi ? MembroPreventivi() : MembroOrdiniClienti());
    archivio->cdata->setCurrentIndex(0);
    if (!archivio->TTable.locate(QStringLiteral("NUMREG"), preventivi ? 30 : 40))
        childFailed(QStringLiteral("the source is not in its archive"));
    dialogs.expectConfirm(QString::fromUtf8(qgetenv("ZEST_CONV_DOMANDA")), true);
    auto *pulsante = archivio->findChild<QToolButton *>(QString::fromLatin1(qgetenv("ZEST_CONV_PULSANTE")));
    if (!pulsante)
        childFailed(QStringLiteral("no such button"));
    pulsante->click();
    QCoreApplication::processEvents();
    QWidget *editor = nullptr;
    for (QWidget *e : std::initializer_list<QWidget *>{FVendPage, FBanco, FRicepage, FAcqPage})
        if (e && e->isVisible())
            editor = e;
    if (!editor || dialogs.pending() != 0)
        childFailed(QStringLiteral("the converted document is not open in its editor"));
    if (qgetenv("ZEST_CONV_SALVA") == "1") {
        if (editor != FVendPage)
            childFailed(QStringLiteral("only the invoice is saved here"));
        FVendPage->BSalvaClick();
        QCoreApplication::processEvents();
        if (FVendPage->isVisible())
            childFailed(QStringLiteral("the editor stayed open after saving"));
    }
    std::printf("OPEN\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}

// Each conversion of an order confirmation or a quote, its program killed with the new document
// open in its editor: the next start takes the conversion back, says so, and every table an
// independent reader sees is as before it (no document, no lines unloading stock, the source not
// marked, the number free). A converted invoice saved in its editor before the kill stays.
TEST_F(Conversioni, AConversionLeftOpenByAKilledProgramIsTakenBackAtTheNextStart)
{
    const QString avviso = QStringLiteral(
        "Il programma si era chiuso con un documento convertito non ancora salvato: la conversione è "
        "stata annullata e il documento di origine è com'era prima.\r");
    const struct {
        const char *archivio, *pulsante, *domanda, *testata, *righe;
        bool salva;
        const char *documento; // as the start tells it; null when saved
    } casi[] = {
        {"ordini", "SpeedButton2", "in Fattura?", "VENDITE", "ARCART_V", false,
         "Fattura n. 42/A dalla conferma d'ordine n. 15/A"},
        {"ordini", "SpeedButton5", "in Doc. di trasporto?", "BOLLE", "ARCART_B", false,
         "Documento di trasporto n. 1/A dalla conferma d'ordine n. 15/A"},
        {"ordini", "bbanco", "in Vendita al banco?", "BANCO", "ARCART_D", false,
         "Vendita al banco n. 8 dalla conferma d'ordine n. 15/A"},
        {"ordini", "RxSpeedButton1", "in Ricevuta Fiscale?", "RICEVUTE", "ARCART_F", false,
         "Ricevuta fiscale n. 1 dalla conferma d'ordine n. 15/A"},
        {"ordini", "RxSpeedButton8", "in Ordine di Acquisto?", "ORDINI", "ARCART_O", false,
         "Ordine a fornitore n. 1 dalla conferma d'ordine n. 15/A"},
        {"preventivi", "SpeedButton2", "in Conferma d'Ordine?", "ORDINICL", "ARCART_L", false,
         "Conferma d'ordine n. 16 dal preventivo n. 4"},
        {"preventivi", "bduplica", "Duplicare il preventivo Nr 4", "PREVENTI", "ARCART_P", false,
         "Preventivo n. 5 dal preventivo n. 4"},
        {"ordini", "SpeedButton2", "in Fattura?", "VENDITE", "ARCART_V", true, nullptr},
    };
    const QStringList tabelle =
        QStringLiteral("VENDITE ARCART_V BOLLE ARCART_B BANCO ARCART_D RICEVUTE ARCART_F ORDINI ARCART_O "
                       "ORDINICL ARCART_L PREVENTI ARCART_P COUNTERS")
            .split(QLatin1Char(' '));
    const std::map<QString, QJsonArray> prima = leggiTutte(tabelle, dir.dati());
    const double primaScarico = scaricato(7);
    FDB->Database.close(); // the children own their copies of the folder

    // A copy of the program folder for each child, so that they run side by side.
    std::vector<std::unique_ptr<QTemporaryDir>> cartelle;
    std::vector<std::map<QString, QString>> lavori;
    for (const auto &c : casi) {
        auto &d = cartelle.emplace_back(std::make_unique<QTemporaryDir>());
        ASSERT_TRUE(d->isValid());
        const QString dati = d->filePath(QStringLiteral("DATI"));
        ASSERT_TRUE(QDir().mkpath(dati));
        for (const QString &nome : QDir(dir.dati()).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(dir.dati() + QLatin1Char('/') + nome, dati + QLatin1Char('/') + nome));
        lavori.push_back({{QStringLiteral("ZEST_CONV_FOLDER"), d->path() + QLatin1Char('/')},
                          {QStringLiteral("ZEST_CONV_ARCHIVIO"), QLatin1String(c.archivio)},
                          {QStringLiteral("ZEST_CONV_PULSANTE"), QLatin1String(c.pulsante)},
                          {QStringLiteral("ZEST_CONV_DOMANDA"), QString::fromUtf8(c.domanda)},
                          {QStringLiteral("ZEST_CONV_SALVA"), QString::number(int(c.salva))}});
    }
    const std::vector<ChildResult> esiti = runChildren(QStringLiteral("ConversioneUccisaChild.*"), lavori);

    for (size_t i = 0; i < std::size(casi); ++i) {
        const auto &c = casi[i];
        SCOPED_TRACE(std::string(c.pulsante) + (c.salva ? " saved" : ""));
        ASSERT_EQ(esiti[i].exitCode, -1) << esiti[i].out.toStdString(); // killed
        ASSERT_TRUE(esiti[i].out.contains("OPEN\n")) << esiti[i].out.toStdString();
        const QString dati = cartelle[i]->filePath(QStringLiteral("DATI"));

        // The next start.
        QStringList messaggi;
        {
            db::Database db(dati);
            db.open(); // rolls back a save the kill cut short
            messaggi = SistemaAllAvvio(db);
        }
        const std::map<QString, QJsonArray> dopo =
            leggiTutte(QStringList(tabelle) << ConversioniSospese::nomeTabella(), dati);
        EXPECT_TRUE(dopo.at(ConversioniSospese::nomeTabella()).isEmpty());
        if (!c.salva) {
            EXPECT_EQ(messaggi, QStringList{avviso + QString::fromUtf8(c.documento)});
            for (const QString &t : tabelle)
                EXPECT_EQ(dopo.at(t), prima.at(t)) << t.toStdString();
        } else {
            EXPECT_TRUE(messaggi.isEmpty()) << messaggi.join(QLatin1Char('\n')).toStdString();
            const QJsonArray fatture = dove(dopo.at(QStringLiteral("VENDITE")), "NUMREG", 61);
            ASSERT_EQ(fatture.size(), 1);
            EXPECT_EQ(fatture[0].toObject()[QStringLiteral("NUMFAT")].toInt(), 42);
            EXPECT_EQ(dove(dopo.at(QStringLiteral("ARCART_V")), "NUMREG", 61).size(), 3);
            EXPECT_TRUE(dove(dopo.at(QStringLiteral("ORDINICL")), "NUMREG", 40)[0]
                            .toObject()[QStringLiteral("PAGATO")]
                            .toBool());
        }
    }
    // A folder that never had a conversion: the start finds nothing and makes no file, so an
    // archive that cannot be written still opens.
    {
        const QString dati = cartelle[1]->filePath(QStringLiteral("DATI"));
        ASSERT_TRUE(QFile::remove(dati + QStringLiteral("/ZESTCONV.DBF")));
        db::Database db(dati);
        db.open();
        EXPECT_TRUE(SistemaAllAvvio(db).isEmpty());
        EXPECT_FALSE(QFile::exists(dati + QStringLiteral("/ZESTCONV.DBF")));
    }
    // The stock recomputed from the first folder's lines: nothing unloaded any more.
    FDB->Database.setFolder(cartelle[0]->filePath(QStringLiteral("DATI")));
    FDB->Database.open();
    EXPECT_DOUBLE_EQ(scaricato(7), primaScarico);
}

} // namespace
